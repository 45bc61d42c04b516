// The full-screen window on the host terminal, drawn with curses: a caption bar with the title,
// a maximise box and a close box, the buffer under a view that follows the cursor, both scroll
// bars, on a plain desktop. Keys: PgUp/PgDn, the arrows, Home (top) and End (the cursor) scroll;
// Ctrl+C or Break interrupts; Alt+F4 closes. Mouse: the wheel scrolls, the scroll bars and boxes
// work, dragging the caption moves the window and dragging the lower right corner sizes it.
// Once the program has ended with the window open, q, Esc, Enter, Ctrl+C, Alt+F4 or the close
// box close it.
#pragma once

#include <memory>

#include "machine/terminal/front_end.h"

namespace machine::terminal {

class CursesFrontEnd final : public FrontEnd {
 public:
  CursesFrontEnd();
  ~CursesFrontEnd() override;

  void Attach(ScreenModel& screen, EndWatch& ends) override;
  void Open(const WindowSettings& settings) override;
  void Wrote(std::string_view bytes) override;
  std::optional<std::string> ReadLine(size_t maxBytes) override;
  std::optional<int16_t> AskMessageBox(std::string_view text, std::string_view caption,
                                       uint16_t style) override;
  void ShowScriptedAnswer(std::string_view, std::string_view, uint16_t, int16_t) override {}
  void WaitUntilClosed() override;
  void Destroy() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine::terminal
