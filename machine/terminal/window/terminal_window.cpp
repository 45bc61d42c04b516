#include "machine/terminal/window/terminal_window.h"

#include <algorithm>
#include <cstring>

#include "machine/terminal/window/utf8.h"

namespace machine::terminal {

TerminalWindow::TerminalWindow(platform::Cpu& cpu, platform::Runtime& runtime,
                               std::unique_ptr<FrontEnd> frontEnd, std::string moduleFileName,
                               Answers answers, const text::CodePage& codePage)
    : cpu_(cpu),
      runtime_(runtime),
      frontEnd_(std::move(frontEnd)),
      moduleFileName_(codePage.ToAnsi(moduleFileName)),
      answers_(answers),
      codePage_(codePage) {
  screen_.SetTypingPage(codePage);
  frontEnd_->Attach(screen_, ends_);
}

TerminalWindow::~TerminalWindow() {
  DestroyWindow();
}

void TerminalWindow::InitTerminal() {
  if (!exitHook_.IsNil()) return;  // once: a second hook would re-install itself for ever
  const size_t length = CutAtCharacter(moduleFileName_, sizeof TermTitle - 1);
  std::memset(TermTitle, 0, sizeof TermTitle);
  std::memcpy(TermTitle, moduleFileName_.data(), length);
  ends_.Arm();
  savedExitProc_ = runtime_.ExitProc();
  exitHook_ = cpu_.Register("terminal window exit", &TerminalWindow::ExitHook, this);
  runtime_.SetExitProc(exitHook_);
}

void TerminalWindow::EnsureWindow() {
  if (state_ != State::NoWindow) return;
  const char* end = std::find(TermTitle, TermTitle + sizeof TermTitle - 1, '\0');
  screen_.Create(
      TermBufferSize.columns, TermBufferSize.lines,
      codePage_.AnsiForDisplay(std::string_view(TermTitle, static_cast<size_t>(end - TermTitle))));
  state_ = State::Open;
  frontEnd_->Open(WindowSettings{TermWindowPos, TermWindowSize});
}

void TerminalWindow::DestroyWindow() {
  if (state_ != State::Open) return;
  state_ = State::Destroyed;
  // The program's window is gone; the desktop may stay for the consoles of programs still
  // running, which the user closes at leisure.
  ends_.StandDown();
  frontEnd_->Destroy();
}

void TerminalWindow::ActOnPendingEnd() {
  if (ending_) return;
  const EndRequest request = ends_.Pending();
  if (request == EndRequest::None) return;
  ending_ = true;
  if (request == EndRequest::Close) DestroyWindow();
  runtime_.Halt(255);
}

void TerminalWindow::Write(std::string_view ansi) {
  ActOnPendingEnd();
  if (ansi.empty() || state_ == State::Destroyed) return;
  EnsureWindow();
  const std::string text = codePage_.AnsiForDisplay(ansi);
  if (frontEnd_->ShowsScreen()) screen_.Write(text);
  frontEnd_->Wrote(text);
  ActOnPendingEnd();
}

std::string TerminalWindow::ReadLine(size_t maxChars) {
  ActOnPendingEnd();
  if (state_ == State::Destroyed) return {};
  EnsureWindow();
  std::optional<std::string> line = frontEnd_->ReadLine(maxChars);
  ActOnPendingEnd();
  return codePage_.ToAnsi(line.value_or(std::string()));
}

void TerminalWindow::FlushBeforeTheEnd() {
  if (state_ != State::Open || frontEnd_->Flush() || ending_) return;
  ending_ = true;
  DestroyWindow();
  runtime_.Halt(255);
}

void TerminalWindow::CloseTerminal() {
  FlushBeforeTheEnd();
  ending_ = true;
  DestroyWindow();
  runtime_.Halt(0);
  __builtin_unreachable();  // g++ does not carry [[noreturn]] through a virtual call
}

int16_t TerminalWindow::AskMessageBox(std::string_view text, std::string_view caption,
                                      uint16_t style) {
  ActOnPendingEnd();
  const ButtonSet set = ButtonsOf(style);
  const std::string shownText = codePage_.AnsiForDisplay(text);
  const std::string shownCaption = codePage_.AnsiForDisplay(caption);
  if (answers_ != Answers::Ask) {
    const int16_t answer = ScriptedAnswer(answers_, set);
    frontEnd_->ShowScriptedAnswer(shownText, shownCaption, style, answer);
    return answer;
  }
  const std::optional<int16_t> answer = frontEnd_->AskMessageBox(shownText, shownCaption, style);
  ActOnPendingEnd();
  return answer.value_or(NoAnswer(set));
}

uint32_t TerminalWindow::ExitHook(void* context, platform::Cpu& cpu) {
  auto& window = *static_cast<TerminalWindow*>(context);
  window.runtime_.SetExitProc(window.savedExitProc_);
  window.AtProgramEnd();
  cpu.ReturnFar(0);
  return 0;
}

void TerminalWindow::AtProgramEnd() {
  FlushBeforeTheEnd();
  ending_ = true;
  if (state_ != State::Open) return;
  if (ends_.Pending() != EndRequest::Close) {
    screen_.SetInactive();
    ends_.StandDown();
    frontEnd_->WaitUntilClosed();
  }
  DestroyWindow();
}

}  // namespace machine::terminal
