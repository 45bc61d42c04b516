// Where USER's MessageBox gets its answer: the terminal's front end (a modal dialog, or a line
// read from standard input), a scripted answer, or a test.
#pragma once

#include <cstdint>
#include <string_view>

namespace machine::kernel16 {

class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // Shows the question and returns the button chosen (IDYES, IDNO, IDOK, ...).
  virtual int16_t AskMessageBox(std::string_view text, std::string_view caption,
                                uint16_t style) = 0;
};

}  // namespace machine::kernel16
