// GetFullPathName and the DOS path expansion, both textual.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/hostfs/dos_path.h"
#include "machine/hostfs/result.h"

namespace machine::hostfs {

struct FullPathName {
  std::string path;
  std::optional<size_t> filePart;  // offset of the last part; none when the path names a folder
                                   // by a trailing separator or is a root
};
Result<FullPathName> GetFullPathName(std::string_view name, const CurrentDirectories& cwd);

// What a Win32 function that copies a string into a caller's buffer returns: the length when
// it fits with its terminating zero, else the size needed, terminating zero included.
uint32_t Win32StringResult(size_t length, uint32_t bufferLength);

// Upper case, drive first, "." and ".." resolved, every part cut to 8.3, at most 79
// characters; `cwd` holds the DOS forms of the current directories.
std::string ExpandDosPath(std::string_view name, const CurrentDirectories& cwd);
inline constexpr size_t kDosPathMax = 79;

}  // namespace machine::hostfs
