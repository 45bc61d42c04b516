// DOS and Win32 path text: parsing, GetFullPathName, the DOS expansion and resolution over a
// small tree. A resolved path never leaves its drive, and no input crashes.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/hostfs/file_system.h"

namespace {

using namespace machine::hostfs;

std::string root;

FileSystem& TheFileSystem() {
  static FileSystem* fs = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-hostfs-XXXXXX");
    root = mkdtemp(pattern.data());
    for (const char* dir : {"/Program Files", "/Program Files/Common Files", "/sub.dir"}) {
      mkdir((root + dir).c_str(), 0755);
    }
    for (const char* file : {"/a+b.txt", "/Program Files/readme.txt", "/sub.dir/x y.z"}) {
      std::ofstream(root + file) << "x";
    }
    std::atexit([] { std::filesystem::remove_all(root); });
    HostFsConfig config;
    config.drives = {{'C', root, std::nullopt}, {'D', root + "/sub.dir", std::nullopt}};
    config.shares = {{"SRV", "SHARE", root + "/Program Files"}};
    config.drivesFromMounts = false;
    config.mountTable = "/nonexistent";
    config.hostCurrentDirectory = root + "/Program Files/Common Files";
    return new FileSystem(config);
  }();
  return *fs;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileSystem& fs = TheFileSystem();
  const std::string text(reinterpret_cast<const char*>(data), size);

  if (Result<DosPath> path = ParsePath(text, fs.currentDirectories())) {
    for (const std::string& part : path->parts) Check(!part.empty() && part != "." && part != "..");
    const std::string formatted = path->Format();
    Check(formatted.rfind(path->Root(), 0) == 0);
    // Parsing the full path again changes nothing (a `\\?\` path's parts are as written).
    if (!IsNamespacePath(text)) {
      Result<DosPath> again = ParsePath(formatted, fs.currentDirectories());
      Check(again && again->Format() == formatted);
    }
  }
  if (Result<FullPathName> full = fs.GetFullPathName(text)) {
    Check(!full->filePart || *full->filePart < full->path.size());
    Check(!DosDeviceName(text) || full->path.rfind("\\\\.\\", 0) == 0);
  }
  Check(fs.DosExpandPath(text).size() <= kDosPathMax);

  for (const ResolveMode mode : {ResolveMode::Existing, ResolveMode::ParentExisting}) {
    if (Result<ResolvedPath> r = fs.Resolve(text, mode)) {
      const bool inside = r->hostPath == root || r->hostPath.rfind(root + "/", 0) == 0;
      Check(inside);  // ".." never climbs above a drive's root
      Check(r->hostPath.find("/../") == std::string::npos);
    }
  }
  (void)fs.GetShortPathName(text);
  (void)fs.GetLongPathName(text);
  if (fs.DosChangeDirectory(text) == 0) fs.DosChangeDirectory("C:\\PROGRA~1\\COMMON~1");
  return 0;
}
