// The DOS attributes the host cannot keep in its mode bits (hidden, system, archive, and a
// folder's read-only), kept in the `user.DOSATTRIB` extended attribute as Samba keeps them, so
// that the host's shares and the machine see the same attributes. A file system without user
// extended attributes keeps none: reads find nothing and writes report so.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace machine::hostfs {

inline constexpr char kDosAttribName[] = "user.DOSATTRIB";

// The attributes of a `user.DOSATTRIB` value: Samba's binary record (versions 1 to 5, after
// the hexadecimal text every version begins with), or that text alone as older servers and
// the machine write it. Nothing for a value that holds neither.
std::optional<uint32_t> ParseDosAttrib(std::string_view value);
// The value the machine writes: the text "0x" and the attributes in hexadecimal, with its zero,
// the form Samba reads as its compatibility version.
std::string FormatDosAttrib(uint32_t attributes);

// The stored attributes of the entry `name` in the open folder `dirFd` (AT_FDCWD: a path).
std::optional<uint32_t> ReadDosAttrib(int dirFd, const char* name);

enum class DosAttribWrite { Stored, Unsupported, Failed };
// Stores `attributes` on the entry at `hostPath`; Unsupported where its file system keeps no
// user extended attributes, Failed (errno set) for another refusal.
DosAttribWrite WriteDosAttrib(const std::string& hostPath, uint32_t attributes);

// The host's extended-attribute calls, which a test replaces to play a file system without
// user extended attributes.
struct XattrCalls {
  ssize_t (*get)(const char* path, const char* name, void* value, size_t size);
  // The same for a name in an open folder; ENOSYS where the kernel has no such call.
  ssize_t (*getAt)(int dirFd, const char* path, const char* name, void* value, size_t size);
  int (*set)(const char* path, const char* name, const void* value, size_t size, int flags);
};
XattrCalls& HostXattrCalls();

}  // namespace machine::hostfs
