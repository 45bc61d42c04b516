#include "machine/hostfs/folder_watch.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace machine::hostfs {
namespace {

// Everything that can change an entry's name, size, times or attributes, or the folder itself.
// Not IN_OPEN or IN_CLOSE_NOWRITE: they change nothing a listing shows, and each read of the
// folder makes them. IN_CLOSE_WRITE covers a file written through a mapping and then closed.
constexpr uint32_t kMask = IN_ACCESS | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE |
                           IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF |
                           IN_ONLYDIR;

// File systems whose every change passes through this kernel, so inotify sees it. Not network
// or FUSE ones, where another machine or a server changes files unseen.
bool WatchableFileSystem(int folderFd) {
  struct statfs fs;
  if (fstatfs(folderFd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

// Whether an event can change what a listing of the watched folder reports.
bool Matters(const inotify_event& e) {
  constexpr uint32_t kStatsOnly = IN_ACCESS | IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE;
  if (e.len == 0) return (e.mask & ~(IN_ACCESS | IN_ISDIR)) != 0;  // the folder: read, or more
  // A sub-folder's times change with its own contents, unseen here, so a listing re-stats every
  // sub-folder anyway; what changes its stats tells nothing new. Its creation, removal or
  // renaming does.
  if ((e.mask & IN_ISDIR) != 0) return (e.mask & ~(kStatsOnly | IN_ISDIR)) != 0;
  return true;
}

}  // namespace

int FolderWatches::Add(int folderFd) {
  if (failed_ || !WatchableFileSystem(folderFd)) return -1;
  if (!fd_.Valid()) {
    // Started programs must not inherit it; reads never block a Get.
    fd_.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!fd_.Valid()) return -1;  // the host's limit of instances, perhaps for now only
  }
  // The open folder itself, not a path that may meanwhile lead elsewhere.
  const std::string self = "/proc/self/fd/" + std::to_string(folderFd);
  const int wd = inotify_add_watch(fd_.Get(), self.c_str(), kMask);
  used_ = used_ || wd >= 0;
  return wd;
}

void FolderWatches::Remove(int wd) {
  if (fd_.Valid() && wd >= 0) inotify_rm_watch(fd_.Get(), wd);
}

void FolderWatches::Drain(const std::function<void(int, Event)>& take,
                          const std::function<void()>& onFailure) {
  if (!fd_.Valid()) return;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t got = read(fd_.Get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got <= 0) {
      fd_.Reset();
      failed_ = true;
      onFailure();
      return;
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event e;
      std::memcpy(&e, buffer + at, sizeof e);
      at += static_cast<ssize_t>(sizeof e + e.len);
      if ((e.mask & IN_Q_OVERFLOW) != 0) {
        take(-1, Event::Overflow);
      } else if ((e.mask & IN_IGNORED) != 0) {
        take(e.wd, Event::Gone);
      } else if (Matters(e)) {
        take(e.wd, Event::Changed);
      }
    }
  }
}

}  // namespace machine::hostfs
