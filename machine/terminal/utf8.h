// UTF-8 as the window reads it: the machine's ANSI code page passes the host's bytes through, so
// text is decoded leniently (a bad byte is one replacement character) and never rejected.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace machine::terminal {

inline constexpr char32_t kReplacement = U'\uFFFD';

struct Decoded {
  char32_t ch;    // kReplacement for a byte that starts no valid sequence
  size_t length;  // bytes taken, at least 1
};

// Decodes the character at the start of `bytes` (not empty). A sequence cut short by the end of
// `bytes` is reported with `complete` false so that a caller fed in pieces can wait for the rest.
Decoded DecodeOne(std::string_view bytes, bool* complete = nullptr);

void AppendUtf8(std::string& out, char32_t ch);
// Bytes of the sequence that `lead` starts (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead);

// The longest prefix of `text` of at most `maxBytes` bytes that does not end inside a character.
size_t CutAtCharacter(std::string_view text, size_t maxBytes);

// A control character: C0, DEL or C1.
inline bool IsControl(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}
// Cells a character takes in the window: 0 for a combining mark (it joins the character before
// it), 2 for an East Asian wide or emoji character, 1 otherwise.
int CellWidth(char32_t ch);
// Cells a character takes as the screen draws it: a control character is drawn as one
// replacement cell.
inline int DrawnWidth(char32_t ch) {
  return IsControl(ch) ? 1 : CellWidth(ch);
}

}  // namespace machine::terminal
