// The kernel32 objects behind handles: open host files, searches, processes and threads.
#pragma once

#include <unistd.h>

#include <memory>

#include "machine/hostfs/win32_search.h"
#include "machine/win32/handle_table.h"
#include "machine/win32/kernel32/share_table.h"
#include "machine/win32/process/child.h"

namespace machine::win32 {

// The pseudo handles of the calling process and thread, never in the table.
inline constexpr uint32_t kCurrentProcessHandle = 0xFFFFFFFF;
inline constexpr uint32_t kCurrentThreadHandle = 0xFFFFFFFE;

class FileObject : public Object<HandleKind::File> {
 public:
  FileObject(int fd, bool canRead, bool canWrite, ShareClaim claim = {})
      : fd(fd), canRead(canRead), canWrite(canWrite), claim_(std::move(claim)) {}
  ~FileObject() override { ::close(fd); }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd;
  bool canRead, canWrite;

 private:
  ShareClaim claim_;  // ends after the descriptor is closed
};

class FindObject : public Object<HandleKind::Find> {
 public:
  explicit FindObject(hostfs::Win32Search search) : search(std::move(search)) {}
  hostfs::Win32Search search;
};

// A process handle and its thread handle share the child; it is reaped once both are closed
// and it has ended.
class ProcessObject : public Object<HandleKind::Process> {
 public:
  explicit ProcessObject(std::shared_ptr<Child> child) : child(std::move(child)) {}
  std::shared_ptr<Child> child;
};

class ThreadObject : public Object<HandleKind::Thread> {
 public:
  explicit ThreadObject(std::shared_ptr<Child> child) : child(std::move(child)) {}
  std::shared_ptr<Child> child;
};

}  // namespace machine::win32
