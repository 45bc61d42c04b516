#include "machine/hostfs/win32_search.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "machine/hostfs/entry_stats.h"
#include "machine/hostfs/host_path.h"

namespace machine::hostfs {
namespace {

constexpr std::string_view kDots[] = {".", ".."};

// Entries stat'ed at once by Refresh: enough to share out, few enough to stay in cache.
constexpr size_t kRefreshWindow = 4096;

// `name` is ANSI text; a double-byte character the field cannot hold whole is left out.
void CopyName(std::string_view name, const text::CodePage& codePage, char* field, size_t size) {
  const size_t n = codePage.AnsiCut(name, size - 1);
  if (n > 0) std::memcpy(field, name.data(), n);  // an empty view may have no data at all
  std::memset(field + n, 0, size - n);
}

}  // namespace

void FillFindData(const FoundEntry& entry, const text::CodePage& codePage,
                  platform::WIN32_FIND_DATA& data) {
  data.dwFileAttributes = entry.info.attributes;
  data.ftCreationTime = entry.info.creationTime;
  data.ftLastAccessTime = entry.info.lastAccessTime;
  data.ftLastWriteTime = entry.info.lastWriteTime;
  data.nFileSizeHigh = static_cast<uint32_t>(entry.info.size >> 32);
  data.nFileSizeLow = static_cast<uint32_t>(entry.info.size);
  data.dwReserved0 = data.dwReserved1 = 0;
  CopyName(codePage.ToAnsi(entry.name), codePage, data.cFileName, sizeof data.cFileName);
  CopyName(codePage.ToAnsi(entry.alternateName), codePage, data.cAlternateFileName,
           sizeof data.cAlternateFileName);
}

Win32Search::Win32Search(std::shared_ptr<const FolderIndex> index, std::string hostFolder,
                         std::optional<Win32Pattern> pattern, bool withDots, bool statsCurrent,
                         std::shared_ptr<const FolderCache::Vouch> vouch)
    : index_(std::move(index)),
      hostFolder_(std::move(hostFolder)),
      pattern_(std::move(pattern)),
      withDots_(withDots),
      statsCurrent_(statsCurrent || (vouch && vouch->unwatched.empty())),
      vouch_(std::move(vouch)) {}

Win32Search Win32Search::Device(std::string name, uint32_t attributes) {
  Win32Search search(nullptr, {}, std::nullopt, false, true);
  search.deviceName_ = std::move(name);
  search.device_.emplace();
  search.device_->info.attributes = attributes;
  return search;
}

bool Win32Search::Matches(size_t position) const {
  const size_t dots = withDots_ ? 2 : 0;
  if (position < dots) return pattern_ && pattern_->MatchesDotEntry();
  const size_t i = position - dots;
  if (!pattern_) return i == single_ && index_->Present(i);
  return index_->Present(i) &&
         pattern_->MatchesEntry(index_->entries()[i].folded, index_->AlternateName(i));
}

bool Win32Search::Skip() {
  const size_t total = index_->size() + (withDots_ ? 2 : 0);
  while (position_ < total && !Matches(position_)) ++position_;
  return position_ < total;
}

EntryInfo Win32Search::InfoOf(size_t position) {
  const size_t dots = withDots_ ? 2 : 0;
  if (position < dots) {
    pathBuffer_ = hostFolder_ + (position == 0 ? "/." : "/..");
    Result<HostStat> st = StatHostPath(pathBuffer_);
    return EntryInfoOf(kDots[position], st ? *st : HostStat{});
  }
  const size_t i = position - dots;
  const std::string_view name = index_->entries()[i].name;
  if (statsCurrent_) return EntryInfoOf(name, index_->Stat(i));
  if (!pattern_) {  // the one named entry
    pathBuffer_.assign(hostFolder_).append("/").append(name);
    Result<HostStat> st = StatHostPath(pathBuffer_);
    return EntryInfoOf(name, st ? *st : index_->Stat(i));  // removed since: as it was stat'ed
  }
  if (i < freshBegin_ || i >= freshEnd_) Refresh(i);
  const size_t at = i - freshBegin_;
  return EntryInfoOf(name, freshOk_[at] ? fresh_[at] : index_->Stat(i));
}

void Win32Search::Refresh(size_t i) {
  freshBegin_ = i;
  freshEnd_ = std::min(index_->size(), i + kRefreshWindow);
  const size_t dots = withDots_ ? 2 : 0;
  std::vector<size_t> matches;
  if (vouch_) {
    const std::vector<uint32_t>& unwatched = vouch_->unwatched;
    for (auto k = std::lower_bound(unwatched.begin(), unwatched.end(), freshBegin_);
         k != unwatched.end() && *k < freshEnd_; ++k) {
      if (Matches(*k + dots)) matches.push_back(*k);
    }
  } else {
    for (size_t k = freshBegin_; k < freshEnd_; ++k) {
      if (Matches(k + dots)) matches.push_back(k);
    }
  }
  fresh_.assign(freshEnd_ - freshBegin_, HostStat{});
  freshOk_.assign(freshEnd_ - freshBegin_, 0);
  const int folder = OpenHostFolder(hostFolder_.empty() ? "/" : hostFolder_, O_PATH);
  if (folder < 0) return;  // gone: the entries as they were stat'ed
  StatEntries(
      folder, matches.size(), [&](size_t n) { return index_->entries()[matches[n]].name.data(); },
      [&](size_t n, const HostStat* st) {
        if (st == nullptr) return;
        fresh_[matches[n] - freshBegin_] = *st;
        freshOk_[matches[n] - freshBegin_] = 1;
      });
  close(folder);
}

bool Win32Search::Next(FoundEntry& out) {
  if (device_) {
    out = *device_;
    out.name = deviceName_;
    device_.reset();
    return true;
  }
  if (!index_ || !Skip()) return false;
  const size_t dots = withDots_ ? 2 : 0;
  if (position_ < dots) {
    out.name = kDots[position_];
    out.alternateName = {};
  } else {
    out.name = index_->entries()[position_ - dots].name;
    out.alternateName = index_->AlternateName(position_ - dots);
  }
  out.info = InfoOf(position_);
  ++position_;
  return true;
}

}  // namespace machine::hostfs
