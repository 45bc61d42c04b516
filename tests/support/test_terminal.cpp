#include "tests/support/test_terminal.h"

#include <gtest/gtest.h>

#include "platform/fault.h"

namespace test_support {

std::string TestTerminal::ReadLine(size_t maxChars) {
  ADD_FAILURE() << "the program read a line of at most " << maxChars
                << " characters from the terminal";
  return {};
}

void TestTerminal::CloseTerminal() {
  throw platform::TaskEnded{0};
}

}  // namespace test_support
