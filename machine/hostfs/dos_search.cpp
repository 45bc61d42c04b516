#include "machine/hostfs/dos_search.h"

#include <cstring>

namespace machine::hostfs {
namespace {

// The last byte marks a record this service filled, and whether the folder lists "." and "..".
constexpr uint8_t kMark = 0xD0, kSubFolder = 0x01;

void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

}  // namespace

void EncodeDosSearchState(const DosSearchState& state, uint8_t* reserved) {
  Put32(reserved, state.folderId);
  Put32(reserved + 4, state.position);
  reserved[8] = state.attrMask;
  std::memcpy(reserved + 9, state.pattern.data(), state.pattern.size());
  reserved[20] = kMark | (state.subFolder ? kSubFolder : 0);
}

std::optional<DosSearchState> DecodeDosSearchState(const uint8_t* reserved) {
  if ((reserved[20] & ~kSubFolder) != kMark) return std::nullopt;
  DosSearchState state;
  state.folderId = Get32(reserved);
  state.position = Get32(reserved + 4);
  state.attrMask = reserved[8];
  std::memcpy(state.pattern.data(), reserved + 9, state.pattern.size());
  state.subFolder = (reserved[20] & kSubFolder) != 0;
  if (state.folderId == 0) return std::nullopt;
  return state;
}

}  // namespace machine::hostfs
