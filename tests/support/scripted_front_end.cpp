#include "tests/support/scripted_front_end.h"

#include "machine/terminal/window/cell_width.h"
#include "machine/terminal/window/message_box.h"

namespace test_support {

using namespace machine::terminal;

void ScriptedFrontEnd::Attach(ScreenModel& screen, EndWatch& ends) {
  screen_ = &screen;
  ends_ = &ends;
}

std::optional<std::string> ScriptedFrontEnd::ReadLine(size_t maxBytes) {
  std::string line;
  if (nextLine_ < script_.lines.size()) {
    line = script_.lines[nextLine_++];
    line.resize(CutAtCharacter(line, maxBytes));
  } else if (script_.atEnd != AtEnd::EndOfInput) {
    ends_->Request(script_.atEnd == AtEnd::Interrupt ? EndRequest::Interrupt : EndRequest::Close);
    return std::nullopt;
  }
  // Echoed as a terminal would (the empty line at the end of input too, as the plain front end
  // does), so the screen model sees what was typed.
  const std::string echo = line + "\r\n";
  screen_->Write(echo);
  Wrote(echo);
  return line;
}

std::optional<int16_t> ScriptedFrontEnd::AskMessageBox(std::string_view, std::string_view,
                                                       uint16_t style) {
  ++questions;
  const ButtonSet set = ButtonsOf(style);
  if (nextChoice_ == script_.choices.size()) return NoAnswer(set);
  return set.buttons[script_.choices[nextChoice_++] % set.buttons.size()].id;
}

}  // namespace test_support
