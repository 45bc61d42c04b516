// A dialog's answer from the desktop's input: a button's letter, Tab or the arrows and Enter (or
// Space), a click on a button; Esc where the box has an answer for it. The program's message box
// and the desktop's own questions answer the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/terminal/desktop/dialog_layout.h"
#include "machine/terminal/desktop/input_event.h"
#include "machine/terminal/window/message_box.h"

namespace machine::terminal {

struct Dialog {
  std::string text, caption;
  ButtonSet set;
  size_t focus = 0;  // the button Enter chooses
};

Dialog MakeDialog(std::string text, std::string caption, uint16_t style);
// The answer the input gives, if any; moves the dialog's focus on the way.
std::optional<int16_t> AnswerDialog(Dialog& dialog, const InputEvent& in, int screenColumns,
                                    int screenRows);

}  // namespace machine::terminal
