// A terminal for tests that keeps what the program writes. Nothing is typed at it: a program that
// reads a line fails the test. Closing ends the task as the window's close does, with code 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace test_support {

class TestTerminal final : public platform::Terminal {
 public:
  void InitTerminal() override {}
  void Write(std::string_view text) override { written += text; }
  std::string ReadLine(size_t maxChars) override;
  [[noreturn]] void CloseTerminal() override;

  std::string written;
};

}  // namespace test_support
