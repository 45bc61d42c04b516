// The cells each character takes in the window. The decoding itself is machine/text/utf8's,
// named here for the window's code.
#pragma once

#include "machine/text/utf8.h"

namespace machine::terminal {

using text::AppendUtf8;
using text::CutAtCharacter;
using text::Decoded;
using text::DecodeOne;
using text::kReplacement;

// A control character: C0, DEL or C1.
inline bool IsControl(char32_t ch) {
  return ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
}
// Cells a character takes in the window, as the host's wcwidth measures it in the machine's
// UTF-8 locale: 0 for a combining mark (it joins the character before it), 1, or 2 for a wide
// character. One the host does not print (unassigned, a line separator) takes one cell, which
// shows it as a replacement rather than losing it. Without a UTF-8 locale every character takes
// one cell.
int CellWidth(char32_t ch);
// Cells a character takes as the screen draws it: a control character is drawn as one
// replacement cell.
inline int DrawnWidth(char32_t ch) {
  return IsControl(ch) ? 1 : CellWidth(ch);
}

}  // namespace machine::terminal
