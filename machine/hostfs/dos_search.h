// The DOS search's state, kept whole in the 21 reserved bytes of the caller's search record so
// that an abandoned search holds nothing on the machine's side.
#pragma once

#include <cstdint>
#include <optional>

#include "machine/hostfs/wildcard_dos.h"

namespace machine::hostfs {

struct DosSearchState {
  uint32_t folderId = 0;  // FolderCache::FolderId of the searched folder
  uint32_t position = 0;  // next entry to look at; "." and ".." first in a sub-folder
  uint8_t attrMask = 0;
  bool subFolder = false;  // the folder lists "." and ".."
  Name11 pattern{};
};

inline constexpr size_t kDosSearchStateSize = 21;
void EncodeDosSearchState(const DosSearchState& state, uint8_t* reserved);
// none when the bytes were not written by EncodeDosSearchState.
std::optional<DosSearchState> DecodeDosSearchState(const uint8_t* reserved);

}  // namespace machine::hostfs
