#include "machine/win32/kernel32/share_table.h"

#include <sys/stat.h>
#include <unistd.h>

#include "machine/win32/errors.h"

namespace machine::win32 {
namespace {

constexpr uint32_t GENERIC_READ = 0x80000000;
constexpr uint32_t GENERIC_WRITE = 0x40000000;
constexpr uint32_t GENERIC_EXECUTE = 0x20000000;
constexpr uint32_t GENERIC_ALL = 0x10000000;
constexpr uint32_t FILE_READ_DATA = 0x0001;
constexpr uint32_t FILE_WRITE_DATA = 0x0002;
constexpr uint32_t FILE_APPEND_DATA = 0x0004;
constexpr uint32_t FILE_EXECUTE = 0x0020;
constexpr uint32_t DELETE = 0x00010000;

}  // namespace

uint32_t ShareAccessOf(uint32_t desired) {
  uint32_t bits = 0;
  if (desired & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE)) {
    bits |= kShareRead;
  }
  if (desired & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) {
    bits |= kShareWrite;
  }
  if (desired & (GENERIC_ALL | DELETE)) bits |= kShareDelete;
  return bits;
}

bool SharesWith(uint32_t access, uint32_t sharing, uint32_t heldAccess, uint32_t heldSharing) {
  if (access == 0 || heldAccess == 0) return true;
  return (access & ~heldSharing) == 0 && (heldAccess & ~sharing) == 0;
}

ShareClaim& ShareClaim::operator=(ShareClaim&& other) noexcept {
  if (this != &other) {
    Release();
    table_ = std::exchange(other.table_, nullptr);
    key_ = other.key_;
    id_ = other.id_;
  }
  return *this;
}

void ShareClaim::Release() {
  if (table_ != nullptr) std::exchange(table_, nullptr)->Release(key_, id_);
}

uint32_t ShareTable::Check(const std::string& hostPath, uint32_t access, uint32_t sharing) const {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return ERROR_SUCCESS;  // nothing there is open
  return Check(Key{st.st_dev, st.st_ino}, access, sharing);
}

uint32_t ShareTable::Check(const Key& key, uint32_t access, uint32_t sharing) const {
  const auto file = files_.find(key);
  if (file == files_.end()) return ERROR_SUCCESS;
  if (file->second.deleteOnClose) return ERROR_ACCESS_DENIED;  // Windows' delete pending
  for (const auto& [id, open] : file->second.opens) {
    if (!SharesWith(access, sharing, open.access, open.sharing)) return ERROR_SHARING_VIOLATION;
  }
  return ERROR_SUCCESS;
}

ShareClaim ShareTable::Claim(int fd, uint32_t access, uint32_t sharing, bool deleteOnClose,
                             const std::string& hostPath) {
  ShareClaim claim;
  struct stat st;
  if (::fstat(fd, &st) != 0) return claim;
  claim.table_ = this;
  claim.key_ = Key{st.st_dev, st.st_ino};
  claim.id_ = next_++;
  File& file = files_[claim.key_];
  file.opens.emplace(claim.id_, Open{access, sharing});
  if (deleteOnClose) {
    file.deleteOnClose = true;
    file.hostPath = hostPath;
  }
  return claim;
}

void ShareTable::Release(const Key& key, uint64_t id) {
  const auto file = files_.find(key);
  if (file == files_.end()) return;
  file->second.opens.erase(id);
  if (!file->second.opens.empty()) return;
  // Removed only while the name still leads to this file: the host may have moved it.
  struct stat st;
  if (file->second.deleteOnClose && ::lstat(file->second.hostPath.c_str(), &st) == 0 &&
      Key{st.st_dev, st.st_ino} == key) {
    if (S_ISDIR(st.st_mode)) {
      ::rmdir(file->second.hostPath.c_str());
    } else {
      ::unlink(file->second.hostPath.c_str());
    }
  }
  files_.erase(file);
}

}  // namespace machine::win32
