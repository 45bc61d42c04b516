// The full-screen desktop on the host terminal, drawn with curses: the program's window and the
// console windows of the programs it started (consoles.h), in z-order with the focus on one, and a
// task bar on the last row. Each window has a caption bar with the title and its minimise, maximise
// and close boxes, the buffer under a view that follows the cursor, and both scroll bars. Keys go
// to the focused window; F6 and Shift+F6 move the focus. In the program's window PgUp/PgDn (also
// with Shift) scroll, the arrows, Home, End and Delete edit the line typed at a prompt
// (line_editor.h), and Ctrl+C or Break interrupts; Alt+F4 closes. In a console window every key
// goes to its program but Shift+PgUp/PgDn (scroll-back) and Alt+F4 (close). Ctrl+L redraws;
// Alt+Space or the caption's [-] box opens the system menu. Mouse: a click focuses, the wheel
// scrolls, the scroll bars (thumbs dragged live) and boxes work (a box on release), dragging the
// caption moves a window and dragging its lower right corner, or the desktop just outside an edge,
// sizes it; a task-bar button restores and focuses its window. Once the program has ended with the
// window open, q, Esc, Enter, Ctrl+C, Alt+F4 or the close box close it; the desktop stays while
// started programs still run.
#pragma once

#include <memory>

#include "machine/terminal/window/front_end.h"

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
  win32::ConsoleHost* Consoles() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine::terminal
