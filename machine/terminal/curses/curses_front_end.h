// The full-screen desktop on the host terminal, drawn with curses: the program's window and the
// console windows of the programs it started (consoles.h), as the Desktop (desktop/desktop.h)
// arranges them and answers the user's keys and mouse. This room reads the host terminal's bytes
// and turns them into the desktop's events (key_decoder.h), waits in one loop for them, the
// consoles' output and the signals, and draws. Once the program has ended, reda stays while
// console windows remain, until the user closes the last.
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
  // A window on the desktop, "Relay trace", with the scroll-back of a console.
  std::function<void(std::string_view)> TraceView() override;
  void OfferTrace(std::function<void()> open) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace machine::terminal
