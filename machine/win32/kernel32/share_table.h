// The machine's open files by host identity (device and inode), for Windows' share modes: an
// open that asks for access another open does not share, or shares less than another open
// already uses, is refused. Only the machine's own opens count; other host processes are not
// the machine's to lock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace machine::win32 {

// The three kinds of access share modes speak of, as bits of both an access and a sharing.
enum ShareBits : uint32_t {
  kShareRead = 0x1,    // FILE_SHARE_READ; reading or executing
  kShareWrite = 0x2,   // FILE_SHARE_WRITE; writing or appending
  kShareDelete = 0x4,  // FILE_SHARE_DELETE; deleting or renaming
};

// The share-mode bits (read, write, delete) a Win32 access mask asks for.
uint32_t ShareAccessOf(uint32_t desiredAccess);

// Whether an open asking `access` and sharing `sharing` may join one holding `heldAccess` and
// sharing `heldSharing`. An open without read, write or delete access never conflicts.
bool SharesWith(uint32_t access, uint32_t sharing, uint32_t heldAccess, uint32_t heldSharing);

class ShareTable;

// One open file's place in the table; leaving it ends the open. The last open of a file of
// which one asked to be deleted on close removes the file.
class ShareClaim {
 public:
  ShareClaim() = default;
  ShareClaim(ShareClaim&& other) noexcept { *this = std::move(other); }
  ShareClaim& operator=(ShareClaim&& other) noexcept;
  ~ShareClaim() { Release(); }

 private:
  friend class ShareTable;
  void Release();
  ShareTable* table_ = nullptr;
  std::pair<dev_t, ino_t> key_{};
  uint64_t id_ = 0;
};

class ShareTable {
 public:
  using Key = std::pair<dev_t, ino_t>;

  // The file at `hostPath` is not open here at all, or every open of it would admit one
  // asking `access` and sharing `sharing`: ERROR_SUCCESS, else ERROR_SHARING_VIOLATION, or
  // ERROR_ACCESS_DENIED while the file waits to be deleted on its last close.
  uint32_t Check(const std::string& hostPath, uint32_t access, uint32_t sharing) const;
  uint32_t Check(const Key& key, uint32_t access, uint32_t sharing) const;

  // Records an open of the file behind `fd` (checked before it was opened). With
  // `deleteOnClose` the file at `hostPath` is removed when its last open ends, if it is still
  // that file.
  ShareClaim Claim(int fd, uint32_t access, uint32_t sharing, bool deleteOnClose,
                   const std::string& hostPath);

  size_t OpenFiles() const { return files_.size(); }

 private:
  friend class ShareClaim;
  struct Open {
    uint32_t access, sharing;
  };
  struct File {
    std::map<uint64_t, Open> opens;
    bool deleteOnClose = false;
    std::string hostPath;  // where it is removed from
  };
  void Release(const Key& key, uint64_t id);

  std::map<Key, File> files_;
  uint64_t next_ = 1;
};

}  // namespace machine::win32
