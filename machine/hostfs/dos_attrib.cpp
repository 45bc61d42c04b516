#include "machine/hostfs/dos_attrib.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace machine::hostfs {
namespace {

constexpr uint32_t kValidAttrib = 0x1;  // XATTR_DOSINFO_ATTRIB of versions 3 and later

size_t Align(size_t at, size_t to) {
  return (at + to - 1) / to * to;
}

std::optional<uint32_t> U32At(std::string_view v, size_t at) {
  if (at + 4 > v.size()) return std::nullopt;
  uint32_t x = 0;
  for (size_t i = 0; i < 4; ++i)
    x |= static_cast<uint32_t>(static_cast<uint8_t>(v[at + i])) << 8 * i;
  return x;
}

std::optional<uint16_t> U16At(std::string_view v, size_t at) {
  if (at + 2 > v.size()) return std::nullopt;
  return static_cast<uint16_t>(static_cast<uint8_t>(v[at]) | static_cast<uint8_t>(v[at + 1]) << 8);
}

std::optional<uint32_t> FromHex(std::string_view text) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  uint32_t x = 0;
  const auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), x, 16);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return x;
}

// The record after the text: the version, then the union's level (the same number) and the
// record, each aligned as NDR aligns them, little-endian.
std::optional<uint32_t> FromRecord(std::string_view v, size_t at) {
  at = Align(at, 2);
  const std::optional<uint16_t> version = U16At(v, at);
  if (!version) return std::nullopt;
  at = Align(at + 2, 4);
  if (U16At(v, at) != version) return std::nullopt;
  at = Align(at + 2, 4);
  if (*version == 1) return U32At(v, at);  // attrib first
  if (*version < 2 || *version > 5) return std::nullopt;
  const std::optional<uint32_t> flags = U32At(v, at);  // then flags before attrib
  if (!flags || (*version >= 3 && (*flags & kValidAttrib) == 0)) return std::nullopt;
  return U32At(v, at + 4);
}

// getxattrat(2), Linux 6.13, which the C library may not wrap yet; a new call's number is the
// same on every architecture.
ssize_t KernelGetAt(int dirFd, const char* path, const char* name, void* value, size_t size) {
  constexpr long kGetxattrat = 464;
  struct {
    uint64_t value;
    uint32_t size, flags;
  } args{reinterpret_cast<uintptr_t>(value), static_cast<uint32_t>(size), 0};
  return ::syscall(kGetxattrat, dirFd, path, 0, name, &args, sizeof args);
}

ssize_t LibcGet(const char* path, const char* name, void* value, size_t size) {
  return ::getxattr(path, name, value, size);
}
int LibcSet(const char* path, const char* name, const void* value, size_t size, int flags) {
  return ::setxattr(path, name, value, size, flags);
}

}  // namespace

std::optional<uint32_t> ParseDosAttrib(std::string_view value) {
  const size_t zero = value.find('\0');
  const std::string_view text = value.substr(0, zero);
  if (zero != std::string_view::npos && zero + 1 < value.size()) {
    if (const std::optional<uint32_t> fromRecord = FromRecord(value, zero + 1)) return fromRecord;
  }
  return FromHex(text);
}

std::string FormatDosAttrib(uint32_t attributes) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), attributes, 16).ptr;
  std::string value = "0x" + std::string(digits.data(), end);
  value.push_back('\0');
  return value;
}

XattrCalls& HostXattrCalls() {
  static XattrCalls calls{&LibcGet, &KernelGetAt, &LibcSet};
  return calls;
}

std::optional<uint32_t> ReadDosAttrib(int dirFd, const char* name) {
  std::array<char, 256> value;
  ssize_t n;
  if (dirFd == AT_FDCWD) {
    n = HostXattrCalls().get(name, kDosAttribName, value.data(), value.size());
  } else {
    n = HostXattrCalls().getAt(dirFd, name, kDosAttribName, value.data(), value.size());
    if (n < 0 && errno == ENOSYS) {
      // An older kernel reads no name in an open folder; the folder's /proc link leads there.
      const std::string path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + name;
      n = HostXattrCalls().get(path.c_str(), kDosAttribName, value.data(), value.size());
    }
  }
  if (n <= 0) return std::nullopt;
  return ParseDosAttrib(std::string_view(value.data(), static_cast<size_t>(n)));
}

DosAttribWrite WriteDosAttrib(const std::string& hostPath, uint32_t attributes) {
  const std::string value = FormatDosAttrib(attributes);
  if (HostXattrCalls().set(hostPath.c_str(), kDosAttribName, value.data(), value.size(), 0) == 0) {
    return DosAttribWrite::Stored;
  }
  return errno == ENOTSUP || errno == EOPNOTSUPP ? DosAttribWrite::Unsupported
                                                 : DosAttribWrite::Failed;
}

}  // namespace machine::hostfs
