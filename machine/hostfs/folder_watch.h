// One inotify instance for the folders a FolderCache keeps: whether anything that a listing of
// a folder shows may have changed since its watch was added.
#pragma once

#include <functional>

#include "machine/host/unique_fd.h"

namespace machine::hostfs {

class FolderWatches {
 public:
  enum class Event {
    Changed,   // an entry's stats or names, or the folder itself (moved, deleted, its mode)
    Gone,      // the watch is no more (IN_IGNORED): nothing further is told for it
    Overflow,  // events were lost: any folder may have changed (the wd is -1)
  };

  FolderWatches() = default;
  FolderWatches(const FolderWatches&) = delete;
  FolderWatches& operator=(const FolderWatches&) = delete;

  // A watch on the open folder (any fd of it, O_PATH will do): its number, the same for every
  // path to the same folder; -1 when none can be had (no inotify, no /proc, the host's limits,
  // a file system whose changes need not pass through this host's kernel).
  int Add(int folderFd);
  // Whether a watch was ever added. The first costs closing the instance, and so the
  // process's end, a wait for the kernel to free its marks (a grace period, some 13 ms).
  bool Used() const { return used_; }
  // Ends a watch; its IN_IGNORED may still come and is told as Gone.
  void Remove(int wd);
  // The events queued so far, without blocking. Events that change nothing a listing reports
  // (a read of the folder itself, the access or times of a sub-folder, which a listing re-stats
  // anyway) are not told. After a failed read every watch counts as gone: `onFailure` is called
  // and no watch is added again.
  void Drain(const std::function<void(int wd, Event)>& take,
             const std::function<void()>& onFailure);

 private:
  host::UniqueFd fd_;
  bool failed_ = false;  // reading events failed once: watching is given up for good
  bool used_ = false;
};

}  // namespace machine::hostfs
