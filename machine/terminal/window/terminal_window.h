// The program's terminal window: the four settings, output, line input, the program's end, and
// the message box's dialog host. It owns the screen model and the state of the end; a front end
// (full screen or plain) shows them. The window comes into being with the first character
// written (or the first line read, which echoes), taking the four settings as they stand then.
//
// The end: Ctrl+C or Ctrl+Break (SIGINT) ends the program with 255 and leaves the window on the
// screen, inactive, until the user closes it; closing the window, or the host terminal going
// away (SIGHUP, a vanished standard output), ends it with 255 and the window is gone. Either is
// noticed at once but acted on only at the next write, inside a read or around a message box,
// through the runtime's Halt, so the exit hooks run as at any end.
#pragma once

#include <memory>
#include <string>

#include "machine/kernel16/dialog_host.h"
#include "machine/signals/end_watch.h"
#include "machine/terminal/window/front_end.h"
#include "machine/terminal/window/message_box.h"
#include "machine/terminal/window/screen_model.h"
#include "machine/text/code_page.h"
#include "platform/cpu.h"
#include "platform/runtime.h"
#include "platform/terminal.h"

namespace machine::terminal {

class TerminalWindow final : public platform::Terminal, private kernel16::DialogHost {
 public:
  // The program's text is in `codePage`'s ANSI page; the screen and the front end get it as
  // Unicode, and typed lines go back to the program in that page. `moduleFileName` is host text.
  TerminalWindow(platform::Cpu& cpu, platform::Runtime& runtime, std::unique_ptr<FrontEnd> frontEnd,
                 std::string moduleFileName, Answers answers = Answers::Ask,
                 const text::CodePage& codePage = text::CodePage::Utf8());
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;
  // Gives the host terminal back if the window is still up.
  ~TerminalWindow() override;

  void InitTerminal() override;
  void Write(std::string_view text) override;
  std::string ReadLine(size_t maxChars) override;
  [[noreturn]] void CloseTerminal() override;

  // Where USER's MessageBox gets its answers: the front end's dialog, or the scripted answers.
  kernel16::DialogHost& Dialogs() { return *this; }

  // Hands what the front end holds back to the host now, for a report that must come after it.
  void SendHeldOutput() { frontEnd_->Flush(); }

  // Where started programs run (null: reda's standard error), for the machine's launcher.
  win32::ConsoleHost* Consoles() { return frontEnd_->Consoles(); }

  const ScreenModel& Screen() const { return screen_; }
  bool WindowExists() const { return state_ == State::Open; }

 private:
  enum class State { NoWindow, Open, Destroyed };

  int16_t AskMessageBox(std::string_view text, std::string_view caption, uint16_t style) override;
  static uint32_t ExitHook(void* context, platform::Cpu& cpu);
  void AtProgramEnd();
  void EnsureWindow();
  void DestroyWindow();
  // Ends the program (exit code 255) when an end is pending and the program is not ending yet.
  void ActOnPendingEnd();
  // What the front end holds back goes out before the program ends; a reader found gone then
  // ends it with 255, as it would have at the write.
  void FlushBeforeTheEnd();

  platform::Cpu& cpu_;
  platform::Runtime& runtime_;
  std::unique_ptr<FrontEnd> frontEnd_;
  std::string moduleFileName_;
  Answers answers_;
  const text::CodePage& codePage_;
  ScreenModel screen_;
  EndWatch ends_;
  State state_ = State::NoWindow;
  bool ending_ = false;
  platform::FarProc exitHook_;
  platform::FarProc savedExitProc_;
};

}  // namespace machine::terminal
