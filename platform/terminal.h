// The terminal window and the console text input and output the program writes to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int16_t CW_USEDEFAULT16 = static_cast<int16_t>(0x8000);

struct TermPoint {
  int16_t x, y;
};
struct TermCells {
  uint16_t columns, lines;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // The four settings; the window takes them as they stand when the first character is written.
  TermPoint TermWindowPos{CW_USEDEFAULT16, CW_USEDEFAULT16};
  TermPoint TermWindowSize{CW_USEDEFAULT16, CW_USEDEFAULT16};
  TermCells TermBufferSize{80, 25};
  char TermTitle[80] = {};  // zero-terminated, at most 79 characters

  // Connects standard input and output to the window, puts the module's file name into
  // TermTitle and installs the terminal's exit hook; no window is shown yet.
  virtual void InitTerminal() = 0;

  // Writes the bytes unchanged; the window comes into existence with the first character.
  virtual void Write(std::string_view text) = 0;
  // Reads a line with echo; delivered without its line end, at most `maxChars` characters kept.
  virtual std::string ReadLine(size_t maxChars) = 0;
  // Destroys the window and ends the program with exit code 0 (the exit hooks run first).
  [[noreturn]] virtual void CloseTerminal() = 0;

  // Signed decimal, right-aligned by leading blanks to `width`; never cut.
  static std::string FormatInt(int32_t value, int width = 0) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
      digits.insert(0, static_cast<size_t>(width) - digits.size(), ' ');
    return digits;
  }
  void WriteInt(int32_t value, int width = 0) { Write(FormatInt(value, width)); }
  void WriteBool(bool value) { Write(value ? "TRUE" : "FALSE"); }
  void WriteChar(char c) { Write(std::string_view(&c, 1)); }
  void WriteLn() { Write("\r\n"); }
};

}  // namespace platform
