// Listing a folder through the machine's Win32 search (FindFirstFile/FindNextFile of
// FileSystem, with short names and attributes) against the host's own readdir plus stat of the
// same folder, at 1,000 and 100,000 entries, with varied names and with all names sharing one
// 6-letter basis. "Cold" reads the folder's index anew on every listing; "warm" reuses it.
// Times are wall times (a large folder's index is built by several threads), over five
// repetitions: the median, and the fastest ("min"), which a busy host disturbs least; per_entry
// is one listing's time over its entries.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "machine/hostfs/file_system.h"

namespace {

using machine::hostfs::FileSystem;
using machine::hostfs::FoundEntry;
using machine::hostfs::HostFsConfig;

enum Names { kVaried = 0, kSharedBasis = 1 };

// Folders made once per run under one temporary root, removed at exit.
class Folders {
 public:
  ~Folders() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  // The folder's name below the root.
  std::string Get(int64_t count, Names names) {
    const std::string name = (names == kSharedBasis ? "shared" : "varied") + std::to_string(count);
    if (made_.count(name)) return name;
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "bench-hostfs-XXXXXX");
      root_ = mkdtemp(pattern.data());
    }
    const std::string folder = root_ + "/" + name;
    mkdir(folder.c_str(), 0755);
    char file[96];
    for (int64_t i = 0; i < count; ++i) {
      if (names == kSharedBasis) {
        std::snprintf(file, sizeof file, "Shared basis document %07lld.text", (long long)i);
      } else if (i % 4 == 0) {
        std::snprintf(file, sizeof file, "F%07lld.TXT", (long long)i);  // already 8.3
      } else {
        // Varied first letters, so bases rarely repeat.
        const unsigned h = static_cast<unsigned>(i) * 2654435761u;
        std::snprintf(file, sizeof file, "%c%c%c%c report %lld of the year.document", 'a' + h % 26,
                      'a' + h / 26 % 26, 'a' + h / 676 % 26, 'a' + h / 17576 % 26, (long long)i);
      }
      close(open((folder + "/" + file).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    made_[name] = true;
    // A folder changed in the last two seconds is re-checked by name on every use; let it
    // settle, as a folder that is merely being listed has.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    return name;
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::map<std::string, bool> made_;
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

HostFsConfig Config() {
  HostFsConfig config;
  config.drives = {{'C', TheFolders().root(), std::nullopt}};
  config.drivesFromMounts = false;
  config.mountTable = "/nonexistent";
  config.hostCurrentDirectory = TheFolders().root();
  return config;
}

void PerEntry(benchmark::State& state) {
  state.counters["per_entry"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ReaddirStat(benchmark::State& state) {
  const std::string folder =
      TheFolders().root() + "/" + TheFolders().Get(state.range(0), Names(state.range(1)));
  for (auto _ : state) {
    DIR* dir = opendir(folder.c_str());
    uint64_t sum = 0;
    while (const dirent* d = readdir(dir)) {
      struct stat st;
      if (fstatat(dirfd(dir), d->d_name, &st, 0) == 0) sum += st.st_mode + st.st_size;
    }
    closedir(dir);
    benchmark::DoNotOptimize(sum);
  }
  PerEntry(state);
}

uint64_t ListAll(FileSystem& fs, const std::string& pattern) {
  auto search = fs.FindFirstFile(pattern);
  uint64_t sum = 0;
  FoundEntry entry;
  while (search->Next(entry)) {
    sum += entry.name.size() + entry.alternateName.size() + entry.info.attributes +
           entry.info.size + entry.info.lastWriteTime.dwLowDateTime;
  }
  return sum;
}

void BM_FindCold(benchmark::State& state) {
  const std::string pattern =
      "C:\\" + TheFolders().Get(state.range(0), Names(state.range(1))) + "\\*";
  const HostFsConfig config = Config();
  for (auto _ : state) {
    FileSystem fs(config);  // an empty folder cache
    benchmark::DoNotOptimize(ListAll(fs, pattern));
  }
  PerEntry(state);
}

void BM_FindWarm(benchmark::State& state) {
  const std::string pattern =
      "C:\\" + TheFolders().Get(state.range(0), Names(state.range(1))) + "\\*";
  FileSystem fs(Config());
  ListAll(fs, pattern);
  for (auto _ : state) benchmark::DoNotOptimize(ListAll(fs, pattern));
  PerEntry(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const int64_t names : {kVaried, kSharedBasis}) {
    for (const int64_t count : {1000, 100000}) b->Args({count, names});
  }
  b->ArgNames({"entries", "shared"})->Unit(benchmark::kMicrosecond)->UseRealTime();
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_ReaddirStat)->Apply(Sizes);
BENCHMARK(BM_FindCold)->Apply(Sizes);
BENCHMARK(BM_FindWarm)->Apply(Sizes);

}  // namespace
