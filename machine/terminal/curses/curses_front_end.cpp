#include "machine/terminal/curses/curses_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "machine/terminal/console/event_loop.h"
#include "machine/terminal/curses/curses_desktop.h"
#include "machine/terminal/desktop/dialog_layout.h"
#include "machine/terminal/window/line_editor.h"
#include "machine/terminal/window/utf8.h"
#include "platform/fault.h"

namespace machine::terminal {

namespace {

// While the program writes, input is looked at and the screen redrawn at most this often, so
// a long listing is not slowed by a system call and a redraw per piece of text.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);
constexpr auto kPaintInterval = std::chrono::milliseconds(30);
constexpr size_t kTypeAheadLimit = 4096;

std::string ResetSequence() {
  std::string out;
  for (const char* name : {"rmcup", "cnorm", "sgr0", "rmkx"}) {
    const char* cap = tigetstr(name);
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) out += cap;
  }
  return out + "\033[?1000l\033[?1002l\033[?1006l";  // mouse reporting off
}

// The prompt's editing keys; any other key does nothing to the line.
void EditWithKey(LineEditor& editor, int key) {
  switch (key) {
    case KEY_LEFT:
      return editor.Left();
    case KEY_RIGHT:
      return editor.Right();
    case KEY_HOME:
      return editor.Home();
    case KEY_END:
      return editor.End();
    case KEY_DC:
      return editor.Delete();
    case KEY_UP:
      return editor.Older();
    case KEY_DOWN:
      return editor.Newer();
    default:
      return;
  }
}

}  // namespace

CursesFrontEnd::Impl::~Impl() {
  StopScreen();
}

void CursesFrontEnd::Impl::StartScreen() {
  if (term != nullptr) return;
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  utf8Input = utf8;
  guard = std::make_unique<HostTerminalGuard>(STDOUT_FILENO);
  term = newterm(nullptr, stdout, stdin);
  if (term == nullptr) {
    guard.reset();
    platform::RaiseFault("the full-screen window cannot start on this terminal");
  }
  set_term(term);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(25);
  meta(stdscr, TRUE);  // all eight bits of a typed byte
  mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON1_CLICKED | BUTTON4_PRESSED |
                BUTTON5_PRESSED | REPORT_MOUSE_POSITION,
            nullptr);
  mouseinterval(0);
  ReportDrags();
  resumeWatch.emplace();
  resumesSeen = resumeWatch->Resumes();
  painter.Start(utf8);
  guard->SetResetSequence(ResetSequence());
  resizesSeen = ends->Resizes();
}

void CursesFrontEnd::Impl::ReportDrags() {
  // Motion reports while a button is held, for the live feedback of a drag.
  std::fputs("\033[?1002h", stdout);
  std::fflush(stdout);
}

void CursesFrontEnd::Impl::StopScreen() {
  if (term == nullptr) return;
  interruptKey.Signals(false);
  resumeWatch.reset();
  endwin();
  delscreen(term);
  term = nullptr;
  guard.reset();
  windowOpen = false;
}

void CursesFrontEnd::Impl::CheckResize() {
  if (ends->Resizes() == resizesSeen) return;
  resizesSeen = ends->Resizes();
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  AfterScreenResize();
}

void CursesFrontEnd::Impl::AfterScreenResize() {
  Relayout();
  for (const Placement& p : wm.ZOrder()) Follow(p.id);
  Paint();
}

void CursesFrontEnd::Impl::RunEvents(int timeoutMs, bool withInput) {
  EventLoop loop;
  if (withInput) {
    loop.Add(STDIN_FILENO, POLLIN, [this](short revents) {
      if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
        hostGone = true;
        ends->Request(EndRequest::Close);
      }
    });
  }
  loop.Add(ends->WakeFd(), POLLIN, [this](short) { ends->Drain(); });
  consoles.AddSources(loop);
  const int deadline = NextDeadline();
  if (deadline >= 0 && (timeoutMs < 0 || deadline < timeoutMs)) timeoutMs = deadline;
  loop.Run(timeoutMs);
  UpdateConsoles();
  CheckResize();
  if (resumeWatch && resumeWatch->Resumes() != resumesSeen) {  // after a stop
    resumesSeen = resumeWatch->Resumes();
    ReportDrags();
  }
}

void CursesFrontEnd::Impl::Wait() {
  // Frames at the terminal's pace: one at once when the last is older than the interval, else
  // the wait ends when the next is due. A console that writes without pause then costs a frame
  // per interval, not one per read.
  const auto due = lastPaint + kPaintInterval - Clock::now();
  if (due <= Clock::duration::zero()) {
    Paint();
    RunEvents(-1, true);
  } else {
    RunEvents(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due).count()), true);
  }
}

bool CursesFrontEnd::Impl::HostHungUp() const {
  return hostGone || ends->Hangups() > 0;
}

int CursesFrontEnd::Impl::Read(wint_t& code) {
  if (utf8Input) return wget_wch(stdscr, &code);
  const int c = wgetch(stdscr);
  if (c == ERR) return ERR;
  code = static_cast<wint_t>(c);
  return c >= KEY_MIN ? KEY_CODE_YES : OK;
}

void CursesFrontEnd::Impl::Unread(int kind, wint_t code) {
  if (kind == KEY_CODE_YES || !utf8Input) {
    ungetch(static_cast<int>(code));
  } else if (kind == OK) {
    unget_wch(static_cast<wchar_t>(code));
  }
}

bool CursesFrontEnd::Impl::NextInput(Input& in) {
  CheckResize();
  while (true) {
    wint_t code;
    const int kind = Read(code);
    if (kind == ERR) return false;
    if (kind != KEY_CODE_YES) {
      const bool byte = !utf8Input && code >= 0x80;
      in = Input{byte ? Input::Byte : Input::Text, static_cast<char32_t>(code), 0, {}};
      return true;
    }
    if (code == KEY_RESIZE) {  // curses' own resize report, when it watches SIGWINCH itself
      AfterScreenResize();
      continue;
    }
    in = Input{Input::Key, 0, static_cast<int>(code), {}};
    if (code == KEY_MOUSE) {
      if (getmouse(&in.mouse) != OK) continue;
      in.kind = Input::Mouse;
    }
    return true;
  }
}

CursesFrontEnd::Impl::Reading::Reading(Impl& m) : m_(m) {
  if (m_.readers++ == 0 && m_.term != nullptr) m_.interruptKey.Signals(false);
}

CursesFrontEnd::Impl::Reading::~Reading() {
  if (--m_.readers > 0 || m_.term == nullptr) return;
  m_.interruptKey.Signals(m_.windowOpen && !m_.programEnded && m_.dialog == nullptr &&
                          m_.wm.Focused() == kProgram);
}

bool CursesFrontEnd::Impl::EndPending() const {
  return ends->Pending() != EndRequest::None;
}

void CursesFrontEnd::Impl::Pump() {
  const Clock::time_point now = Clock::now();
  if (now - lastPump < kPumpInterval) return;
  lastPump = now;
  const Reading reading(*this);
  RunEvents(0, false);
  Input in;
  while (NextInput(in)) {
    if (!HandleDesktopInput(in) && typeAhead.size() < kTypeAheadLimit) typeAhead.push_back(in);
  }
}

CursesFrontEnd::CursesFrontEnd() : impl_(std::make_unique<Impl>()) {}
CursesFrontEnd::~CursesFrontEnd() = default;

void CursesFrontEnd::Attach(ScreenModel& screen, EndWatch& ends) {
  impl_->screen = &screen;
  impl_->ends = &ends;
}

void CursesFrontEnd::Open(const WindowSettings& settings) {
  Impl& m = *impl_;
  m.StartScreen();
  const Impl::Reading reading(m);  // the machine runs once the window is up
  m.windowOpen = true;
  m.wm.Add(Impl::kProgram, RequestedFrame(settings, COLS, LINES));
  m.wm.Raise(Impl::kProgram);
  m.Relayout();
  m.Paint();
}

win32::ConsoleHost* CursesFrontEnd::Consoles() {
  return &impl_->consoles;
}

void CursesFrontEnd::Wrote(std::string_view) {
  Impl& m = *impl_;
  if (!m.windowOpen) return;
  m.FollowCursor();
  m.Pump();
  if (Clock::now() - m.lastPaint >= kPaintInterval) m.Paint();
}

std::optional<std::string> CursesFrontEnd::ReadLine(size_t maxBytes) {
  Impl& m = *impl_;
  const Impl::Reading reading(m);
  LineEditor editor(*m.screen, m.history, maxBytes);
  m.FollowCursor();
  while (!m.EndPending()) {
    Input in;
    if (!m.typeAhead.empty()) {
      in = m.typeAhead.front();
      m.typeAhead.pop_front();
    } else if (!m.NextInput(in)) {
      m.Wait();
      continue;
    }
    if (m.HandleDesktopInput(in)) continue;
    if (IsEnter(in)) {
      std::string line = editor.Finish();
      m.FollowCursor();
      return line;
    }
    if (IsBackspace(in)) {
      editor.Backspace();
    } else if (in.kind == Input::Key) {
      EditWithKey(editor, in.key);
    } else if (in.kind == Input::Byte && !editor.TypeByte(static_cast<char>(in.ch))) {
      beep();
    } else if (in.kind == Input::Text && !IsControl(in.ch) && !editor.Type(in.ch)) {
      beep();  // the line is full
    }
    m.FollowCursor();
  }
  return std::nullopt;
}

std::optional<int16_t> CursesFrontEnd::AskMessageBox(std::string_view text,
                                                     std::string_view caption, uint16_t style) {
  Impl& m = *impl_;
  m.StartScreen();
  const Impl::Reading reading(m);
  Impl::Dialog dialog{text, caption, ButtonsOf(style), 0};
  dialog.focus = dialog.set.defaultButton;
  m.dialog = &dialog;
  const size_t count = dialog.set.buttons.size();
  std::optional<int16_t> answer;
  while (!answer && !m.EndPending()) {
    Input in;
    if (!m.NextInput(in)) {
      m.Wait();
      continue;
    }
    if (in.kind == Input::Text) {
      if (in.ch == kCtrlC) m.ends->Request(EndRequest::Interrupt);
      if (in.ch == U'\r' || in.ch == U'\n' || in.ch == U' ') {
        answer = dialog.set.buttons[dialog.focus].id;
      } else if (in.ch == kTab) {
        dialog.focus = (dialog.focus + 1) % count;
      } else if (in.ch == kEsc) {
        answer = dialog.set.escape;
      } else {
        answer = AnswerFromKey(in.ch, dialog.set);
      }
    } else if (in.kind == Input::Key) {
      if (in.key == KEY_RIGHT) dialog.focus = (dialog.focus + 1) % count;
      if (in.key == KEY_LEFT || in.key == KEY_BTAB)
        dialog.focus = (dialog.focus + count - 1) % count;
      if (in.key == KEY_ENTER) answer = dialog.set.buttons[dialog.focus].id;
      if (in.key == KEY_BREAK) m.ends->Request(EndRequest::Interrupt);
    } else if (in.mouse.bstate & BUTTON1_PRESSED) {
      const int index =
          ButtonAt(LayOutDialog(text, caption, dialog.set, COLS, LINES), in.mouse.x, in.mouse.y);
      if (index >= 0) answer = dialog.set.buttons[static_cast<size_t>(index)].id;
    }
  }
  m.dialog = nullptr;
  m.Paint();
  return m.EndPending() ? std::nullopt : answer;
}

void CursesFrontEnd::WaitUntilClosed() {
  Impl& m = *impl_;
  if (!m.windowOpen) return;
  const Impl::Reading reading(m);
  m.typeAhead.clear();  // keys typed before the end do not close the window unseen
  const uint32_t interrupts = m.ends->Interrupts();
  while (m.ends->Pending() != EndRequest::Close && m.ends->Interrupts() == interrupts &&
         m.wm.Has(Impl::kProgram)) {
    Input in;
    if (!m.NextInput(in)) {
      m.Wait();
      continue;
    }
    const bool closeKey = in.kind == Input::Text &&
                          (in.ch == U'q' || in.ch == U'Q' || in.ch == kEsc || in.ch == kCtrlC);
    const bool ours = m.wm.Focused() == Impl::kProgram && in.kind != Input::Mouse;
    if (ours && (closeKey || IsEnter(in) ||
                 (in.kind == Input::Key && (in.key == KEY_BREAK || in.key == kAltF4)))) {
      return;
    }
    m.HandleDesktopInput(in);
  }
}

void CursesFrontEnd::Destroy() {
  Impl& m = *impl_;
  const Impl::Reading reading(m);
  m.typeAhead.clear();
  m.wm.Remove(Impl::kProgram);
  m.windowOpen = false;
  m.programEnded = true;
  // The desktop stays while programs started from it still run, until their windows are
  // closed or they end; a hang-up of the host terminal ends them all.
  m.UpdateConsoles();
  while (m.term != nullptr && !m.consoles.All().empty() && !m.HostHungUp()) {
    Input in;
    if (m.NextInput(in)) {
      m.HandleDesktopInput(in);
    } else {
      m.Wait();
    }
  }
  m.StopScreen();
  // After a hang-up the end deadline leaves no time for the grace: reda goes within it.
  constexpr auto kHungUpGrace = std::chrono::milliseconds(100);
  m.consoles.EndAll(m.HostHungUp()
                        ? kHungUpGrace
                        : std::chrono::duration_cast<std::chrono::milliseconds>(HangUps::kGrace));
}

}  // namespace machine::terminal
