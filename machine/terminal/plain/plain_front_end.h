// The window as plain standard input and output, for pipes, files and scripts: standard output
// gets exactly the bytes the program writes (CR LF line ends and all) followed by each line read,
// as the window would echo it; lines and message-box answers come from standard input, and the
// end of input reads as an empty line. A message box's caption and question go to standard
// error. Where an output is a terminal, control characters other than CR and LF are shown in
// caret notation instead of reaching it; where standard input is a terminal that echoes typing
// itself, the echo is left to it.
//
// Standard output is held back (HeldOutput) and goes out when 64 KiB are held, at each line end
// where it is a terminal, before every read of standard input, after the echo of a line read
// (so that a program started next writes after it), before anything goes to standard error, and
// when the window goes.
#pragma once

#include <optional>
#include <string>

#include "machine/terminal/plain/held_output.h"
#include "machine/terminal/plain/relayed_output.h"
#include "machine/terminal/window/front_end.h"
#include "machine/terminal/window/message_box.h"
#include "machine/terminal/window/visible_text.h"

namespace machine::terminal {

class PlainFrontEnd final : public FrontEnd {
 public:
  explicit PlainFrontEnd(int inFd = 0, int outFd = 1, int errFd = 2);
  // Sends what is still held.
  ~PlainFrontEnd() override;

  void Attach(ScreenModel& screen, EndWatch& ends) override;
  void Open(const WindowSettings&) override {}
  bool ShowsScreen() const override { return false; }
  void Wrote(std::string_view bytes) override;
  bool Flush() override;
  std::optional<std::string> ReadLine(size_t maxBytes) override;
  std::optional<int16_t> AskMessageBox(std::string_view text, std::string_view caption,
                                       uint16_t style) override;
  void ShowScriptedAnswer(std::string_view text, std::string_view caption, uint16_t style,
                          int16_t answer) override;
  void WaitUntilClosed() override {}
  void Destroy() override;
  // Started programs write to standard error (through a pipe whose text is shown escaped where
  // it is a terminal); their ends are reaped, and their output relayed, while a line is awaited.
  win32::ConsoleHost* Consoles() override;
  // The trace's lines go to standard error, after what the program wrote.
  std::function<void(std::string_view)> TraceView() override {
    return [this](std::string_view lines) { ToError(lines); };
  }

 private:
  struct Stream {
    int fd;
    std::optional<VisibleText> filter;  // set when the stream is a terminal
    bool broken = false;
  };
  enum class Got { Line, EndOfInput, Interrupted };

  // Control characters made visible where the stream is a terminal; `scratch` holds the result.
  static std::string_view Shown(Stream& stream, std::string_view bytes, std::string& scratch);
  // Writes all of `bytes`; a reader gone marks the stream broken.
  void Send(Stream& stream, std::string_view bytes);
  void ToError(std::string_view bytes);
  // The next line of standard input without its line end (LF or CR LF), cut to `room` bytes at
  // a character boundary. What lies past the room is dropped as it arrives, so a line that never
  // ends takes constant memory and linear time.
  Got NextLine(std::string& line, size_t room);
  win32::ChildEnds* Children() const;
  // Adds what was read to `pending_`, keeping at most `keep` bytes of the line being read.
  void Take(std::string_view bytes, size_t keep);

  Stream out_, err_;
  HeldOutput held_;  // for out_
  int in_;
  bool inputEchoedByTerminal_ = false;
  std::string pending_;        // read from standard input, not yet taken as lines
  bool skippingRest_ = false;  // the line being read is past its room: dropping until its end
  bool inputEnded_ = false;
  EndWatch* ends_ = nullptr;
  const ScreenModel* screen_ = nullptr;  // for its typing page
  // A failed start is told on standard error, as a shell would.
  void TellFailedStart(std::string_view outcome) {
    ToError("reda: " + std::string(outcome) + "\n");
  }
  win32::StandardErrorConsole consoles_{[this](std::string_view o) { TellFailedStart(o); }};
  std::optional<RelayedOutput> relayed_;  // where standard error is a terminal
};

}  // namespace machine::terminal
