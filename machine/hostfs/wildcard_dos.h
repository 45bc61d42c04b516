// The DOS search's matching: an 11-character pattern against the 11-character form of an 8.3
// name, and the attribute-mask rule.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace machine::hostfs {

using Name11 = std::array<char, 11>;

// "NAME    EXT": the name padded to 8 and the extension to 3 with spaces, upper case; "." and
// ".." as themselves padded.
Name11 Dos11Name(std::string_view shortName);
// The last part of a DOS pattern in 11 characters: at most 8 name and 3 extension characters
// (the first period divides), '*' filling the rest of its field with '?', upper case.
Name11 Dos11Pattern(std::string_view pattern);
// '?' matches any character, the padding included.
bool Matches11(const Name11& pattern, const Name11& name);
// Entries without hidden, system or directory bits always match; others when those bits are
// all in the mask. A mask of exactly 0x08 asks for the volume label alone.
bool DosAttrMatches(uint8_t entryAttr, uint8_t mask);

}  // namespace machine::hostfs
