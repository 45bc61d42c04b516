// The two ways the window reaches the user: full screen on a terminal, or plain standard input
// and output. The window (terminal_window.h) owns the screen model and the program's end; a front
// end shows the one and reports the other.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine/signals/end_watch.h"
#include "machine/terminal/window/screen_model.h"
#include "machine/win32/process/console_host.h"
#include "platform/terminal.h"

namespace machine::terminal {

// The end watch belongs to the signal room; every front end reports to it.
using signals::EndRequest;
using signals::EndWatch;

// Where the program asked the window to be, in pixels (CW_USEDEFAULT16 for the system's choice).
struct WindowSettings {
  platform::TermPoint position;
  platform::TermPoint size;
};

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // Called once, before anything else: the model to show and the watch to report ends to.
  virtual void Attach(ScreenModel& screen, EndWatch& ends) = 0;
  // The window comes into being; the model has its buffer and title already.
  virtual void Open(const WindowSettings& settings) = 0;
  // False when nothing ever shows the model, which then is not kept.
  virtual bool ShowsScreen() const { return true; }
  // The program wrote `bytes`, already in the model where it is shown.
  virtual void Wrote(std::string_view bytes) = 0;
  // Sends whatever of the program's output the front end still holds back; false when it could
  // not, the reader being gone.
  virtual bool Flush() { return true; }
  // A line typed with echo, at most `maxBytes` bytes; nullopt when an end came meanwhile.
  virtual std::optional<std::string> ReadLine(size_t maxBytes) = 0;
  // The button chosen; nullopt when an end came meanwhile.
  virtual std::optional<int16_t> AskMessageBox(std::string_view text, std::string_view caption,
                                               uint16_t style) = 0;
  // A question answered by the script, so a transcript still shows it.
  virtual void ShowScriptedAnswer(std::string_view text, std::string_view caption, uint16_t style,
                                  int16_t answer) = 0;
  // The program ended with the window open (the model shows it inactive): waits until the user
  // closes it.
  virtual void WaitUntilClosed() = 0;
  // The window is gone; the full-screen front end gives the host terminal back, once the
  // programs started from it have ended or their windows are closed.
  virtual void Destroy() = 0;
  // Where started programs run: the front end's console windows; null: reda's standard error.
  virtual win32::ConsoleHost* Consoles() { return nullptr; }
  // Where a live view of the relay trace takes its lines, opened now: a window of the desktop,
  // or standard error; null where there is none.
  virtual std::function<void(std::string_view)> TraceView() { return nullptr; }
  // How to open that view later, for a front end that lets the user ask for it.
  virtual void OfferTrace(std::function<void()> /*open*/) {}
};

}  // namespace machine::terminal
