#include "machine/terminal/curses/curses_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "machine/terminal/console/event_loop.h"
#include "machine/terminal/curses/curses_desktop.h"
#include "machine/terminal/window/cell_width.h"
#include "machine/terminal/window/line_editor.h"
#include "platform/fault.h"

namespace machine::terminal {

namespace {

// While the program writes, input is looked at and the screen redrawn at most this often, so
// a long listing is not slowed by a system call and a redraw per piece of text.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);
constexpr auto kPaintInterval = std::chrono::milliseconds(30);
constexpr size_t kTypeAheadLimit = 4096;
// An Esc with nothing after it for this long is the Esc key, not the start of a sequence.
constexpr auto kEscapeDelay = std::chrono::milliseconds(25);

// Button presses, releases and motion while one is held, reported in SGR form so that every
// column and row can be told.
constexpr const char* kMouseOn = "\033[?1002h\033[?1006h";
constexpr const char* kMouseOff = "\033[?1006l\033[?1003l\033[?1002l\033[?1000l";

std::string ResetSequence() {
  std::string out;
  for (const char* name : {"rmcup", "cnorm", "sgr0", "rmkx"}) {
    const char* cap = tigetstr(name);
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) out += cap;
  }
  return out + kMouseOff;
}

// The prompt's editing keys; false for a key that does nothing to the line.
bool EditWithKey(LineEditor& editor, const Key& k) {
  switch (k.code) {
    case KeyCode::Left:
      editor.Left();
      return true;
    case KeyCode::Right:
      editor.Right();
      return true;
    case KeyCode::Home:
      editor.Home();
      return true;
    case KeyCode::End:
      editor.End();
      return true;
    case KeyCode::Delete:
      editor.Delete();
      return true;
    case KeyCode::Up:
      editor.Older();
      return true;
    case KeyCode::Down:
      editor.Newer();
      return true;
    default:
      return false;
  }
}

}  // namespace

CursesFrontEnd::Impl::Impl() : desktop(consoles, [this](EndRequest r) { ends->Request(r); }) {}

CursesFrontEnd::Impl::~Impl() {
  StopScreen();
}

void CursesFrontEnd::Impl::StartScreen() {
  if (term != nullptr) return;
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder = KeyDecoder(utf8);
  desktop.SetAsciiOnly(!utf8);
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
  typeahead(-1);  // curses reads no input: the decoder does
  std::fputs(kMouseOn, stdout);
  std::fflush(stdout);
  resumeWatch.emplace();
  resumesSeen = resumeWatch->Resumes();
  painter.Start(utf8);
  sceneDrawn = false;
  guard->SetResetSequence(ResetSequence());
  resizesSeen = ends->Resizes();
  desktop.SetScreenSize(COLS, LINES);
}

void CursesFrontEnd::Impl::StopScreen() {
  if (term == nullptr) return;
  interruptKey.Signals(false);
  resumeWatch.reset();
  std::fputs(kMouseOff, stdout);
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
  desktop.SetScreenSize(COLS, LINES);
  Paint();
}

void CursesFrontEnd::Impl::CheckResume() {
  if (!resumeWatch || resumeWatch->Resumes() == resumesSeen) return;
  resumesSeen = resumeWatch->Resumes();
  std::fputs(kMouseOn, stdout);
  if (allMotion) std::fputs("\033[?1003h", stdout);
  std::fflush(stdout);
}

void CursesFrontEnd::Impl::PaceAndWait() {
  const auto due = lastPaint + kPaintInterval - Clock::now();
  if (due <= Clock::duration::zero()) {
    Paint();
    RunEvents(-1);
  } else {
    RunEvents(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due).count()));
  }
}

void CursesFrontEnd::Impl::ReadTerminal() {
  char buffer[4096];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n > 0) {
    decoder.Feed(std::string_view(buffer, static_cast<size_t>(n)));
    lastInput = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hostGone = true;
    ends->Request(EndRequest::Close);
  }
}

void CursesFrontEnd::Impl::RunEvents(int timeoutMs) {
  if (!hostGone) {
    loop.Add(STDIN_FILENO, POLLIN, [this](short revents) {
      if (revents & POLLIN) {
        ReadTerminal();
      } else {
        hostGone = true;
        ends->Request(EndRequest::Close);
      }
    });
  }
  loop.Add(ends->WakeFd(), POLLIN, [this](short) { ends->Drain(); });
  consoles.AddSources(loop);
  const auto limit = [&timeoutMs](int ms) {
    if (ms >= 0 && (timeoutMs < 0 || ms < timeoutMs)) timeoutMs = ms;
  };
  limit(desktop.NextDeadline(Clock::now()));
  limit(consoles.MillisecondsToNextKill());
  if (decoder.Waiting()) {
    limit(static_cast<int>(std::max<int64_t>(
        std::chrono::ceil<std::chrono::milliseconds>(lastInput + kEscapeDelay - Clock::now())
            .count(),
        0)));
  }
  loop.Run(timeoutMs);
  if (decoder.Waiting() && Clock::now() - lastInput >= kEscapeDelay) decoder.Expire();
  desktop.UpdateConsoles(Clock::now());
  CheckResize();
  CheckResume();
}

bool CursesFrontEnd::Impl::HostHungUp() const {
  return hostGone || ends->Hangups() > 0;
}

bool CursesFrontEnd::Impl::EndPending() const {
  return ends->Pending() != EndRequest::None;
}

bool CursesFrontEnd::Impl::NextInput(InputEvent& in) {
  CheckResize();
  std::optional<InputEvent> next = decoder.Next();
  if (!next) return false;
  in = *next;
  return true;
}

void CursesFrontEnd::Impl::Serve(const std::function<bool()>& done,
                                 const std::function<void(const InputEvent&)>& take, bool wait) {
  while (!done()) {
    InputEvent in;
    if (NextInput(in)) {
      take(in);
      if (desktop.TakeBeep()) beep();
      continue;
    }
    if (!wait) return;
    PaceAndWait();
  }
}

CursesFrontEnd::Impl::Reading::Reading(Impl& m) : m_(m) {
  if (m_.readers++ == 0 && m_.term != nullptr) m_.interruptKey.Signals(false);
}

CursesFrontEnd::Impl::Reading::~Reading() {
  if (--m_.readers > 0 || m_.term == nullptr) return;
  m_.interruptKey.Signals(m_.windowOpen && !m_.programEnded && !m_.modal &&
                          m_.desktop.Windows().Focused() == kProgram);
}

void CursesFrontEnd::Impl::Pump() {
  const Clock::time_point now = Clock::now();
  if (now - lastPump < kPumpInterval) return;
  lastPump = now;
  const Reading reading(*this);
  RunEvents(0);
  Serve([] { return false; },
        [this](const InputEvent& in) {
          const auto keep = [this](const Key& k) {
            if (typeAhead.size() < kTypeAheadLimit) {
              typeAhead.push_back(k);
            } else {
              beep();  // kept keys are full: this one is lost, and heard to be
            }
          };
          if (!desktop.Handle(in)) keep(std::get<Key>(in));
          for (const Key& k : desktop.TakeProgramKeys()) keep(k);
        },
        false);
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
  m.desktop.OpenProgram(*m.screen, settings);
  m.Paint();
}

win32::ConsoleHost* CursesFrontEnd::Consoles() {
  return &impl_->consoles;
}

std::function<void(std::string_view)> CursesFrontEnd::TraceView() {
  // Held weakly: the machine's trace may outlive the desktop.
  std::weak_ptr<TraceWindow> window = impl_->consoles.OpenTrace();
  return [window](std::string_view lines) {
    if (const std::shared_ptr<TraceWindow> w = window.lock()) w->Feed(lines);
  };
}

void CursesFrontEnd::OfferTrace(std::function<void()> open) {
  impl_->desktop.OfferTrace(std::move(open));
}

void CursesFrontEnd::Wrote(std::string_view) {
  Impl& m = *impl_;
  if (!m.windowOpen) return;
  m.desktop.FollowProgramCursor();
  m.Pump();
  if (Clock::now() - m.lastPaint >= kPaintInterval) m.Paint();
}

std::optional<std::string> CursesFrontEnd::ReadLine(size_t maxBytes) {
  Impl& m = *impl_;
  const Impl::Reading reading(m);
  LineEditor editor(*m.screen, m.history, maxBytes);
  std::optional<std::string> line;
  const auto type = [&](const Key& k) {
    if (IsEnter(k)) {
      line = editor.Finish();
    } else if (IsBackspace(k)) {
      editor.Backspace();
    } else if (k.code != KeyCode::Char) {
      if (k.mods != Modifiers{} || !EditWithKey(editor, k)) beep();  // no key of the line's
    } else if (k.mods.alt || (!k.byte && IsControl(k.ch)) ||
               (k.byte ? !editor.TypeByte(static_cast<char>(k.ch)) : !editor.Type(k.ch))) {
      beep();  // no character of the line's, or the line is full
    }
    m.desktop.FollowProgramCursor();
  };
  m.desktop.FollowProgramCursor();
  while (!line && !m.typeAhead.empty() && !m.EndPending()) {
    type(m.typeAhead.front());
    m.typeAhead.pop_front();
  }
  m.Serve([&] { return line.has_value() || m.EndPending(); },
          [&](const InputEvent& in) {
            if (!m.desktop.Handle(in)) type(std::get<Key>(in));
            // Pasted text types the line; what lies past its end waits for the next read.
            for (const Key& k : m.desktop.TakeProgramKeys()) {
              if (line) {
                m.typeAhead.push_back(k);
              } else {
                type(k);
              }
            }
          },
          true);
  if (m.EndPending()) return std::nullopt;
  return line;
}

std::optional<int16_t> CursesFrontEnd::AskMessageBox(std::string_view text,
                                                     std::string_view caption, uint16_t style) {
  Impl& m = *impl_;
  m.StartScreen();
  const Impl::Reading reading(m);
  m.modal = true;
  m.desktop.ShowMessageBox(MakeDialog(std::string(text), std::string(caption), style));
  std::optional<int16_t> answer;
  m.Serve([&] { return answer.has_value() || m.EndPending(); },
          [&](const InputEvent& in) {
            m.desktop.Handle(in);
            answer = m.desktop.TakeAnswer();
          },
          true);
  m.modal = false;
  m.desktop.CloseMessageBox();
  m.Paint();
  return m.EndPending() ? std::nullopt : answer;
}

void CursesFrontEnd::WaitUntilClosed() {
  Impl& m = *impl_;
  if (!m.windowOpen) return;
  const Impl::Reading reading(m);
  m.typeAhead.clear();  // keys typed before the end do not close the window unseen
  const uint32_t interrupts = m.ends->Interrupts();
  m.Serve(
      [&] {
        return m.ends->Pending() == EndRequest::Close || m.ends->Interrupts() != interrupts ||
               !m.desktop.Has(Impl::kProgram);
      },
      [&](const InputEvent& in) {
        if (!m.desktop.Handle(in)) beep();  // the ended program takes no keys
      },
      true);
}

void CursesFrontEnd::Destroy() {
  Impl& m = *impl_;
  const Impl::Reading reading(m);
  m.typeAhead.clear();
  m.desktop.CloseProgram();
  m.windowOpen = false;
  m.programEnded = true;
  // The desktop stays while console windows remain, whether their programs still run or have
  // ended, until the user closes the last; a hang-up of the host terminal ends them all.
  m.desktop.UpdateConsoles(Clock::now());
  m.Serve([&] { return m.term == nullptr || m.consoles.Empty() || m.HostHungUp(); },
          [&](const InputEvent& in) {
            if (!m.desktop.Handle(in)) beep();
          },
          true);

  m.StopScreen();
  // After a hang-up the end deadline leaves no time for the grace: reda goes within it.
  constexpr auto kHungUpGrace = std::chrono::milliseconds(100);
  m.consoles.EndAll(m.HostHungUp()
                        ? kHungUpGrace
                        : std::chrono::duration_cast<std::chrono::milliseconds>(HangUps::kGrace));
}

}  // namespace machine::terminal
