#include "machine/terminal/curses_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstring>
#include <deque>

#include "machine/terminal/curses_painter.h"
#include "machine/terminal/dialog_layout.h"
#include "machine/terminal/host_terminal_guard.h"
#include "machine/terminal/layout.h"
#include "machine/terminal/line_editor.h"
#include "machine/terminal/message_box.h"
#include "machine/terminal/utf8.h"
#include "platform/fault.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace machine::terminal {
namespace {

using Clock = std::chrono::steady_clock;
// While the program writes, input is looked at and the screen redrawn at most this often, so
// a long listing is not slowed by a system call and a redraw per piece of text.
constexpr auto kPumpInterval = std::chrono::milliseconds(10);
constexpr auto kPaintInterval = std::chrono::milliseconds(30);
constexpr size_t kTypeAheadLimit = 4096;
constexpr int kWheelLines = 3;

constexpr char32_t kCtrlC = 3, kBackspace = 8, kTab = 9, kEsc = 27, kDel = 127;
constexpr int kAltF4 = KEY_F(52);  // F4 with Alt, as xterm-like terminals report it

struct Input {
  enum Kind { Text, Key, Mouse } kind = Text;
  char32_t ch = 0;
  int key = 0;
  MEVENT mouse{};
};

bool IsEnter(const Input& in) {
  return (in.kind == Input::Text && (in.ch == U'\r' || in.ch == U'\n')) ||
         (in.kind == Input::Key && in.key == KEY_ENTER);
}
bool IsBackspace(const Input& in) {
  return (in.kind == Input::Text && (in.ch == kBackspace || in.ch == kDel)) ||
         (in.kind == Input::Key && in.key == KEY_BACKSPACE);
}

std::string ResetSequence() {
  std::string out;
  for (const char* name : {"rmcup", "cnorm", "sgr0", "rmkx"}) {
    const char* cap = tigetstr(name);
    if (cap != nullptr && cap != reinterpret_cast<char*>(-1)) out += cap;
  }
  return out + "\033[?1000l\033[?1002l\033[?1006l";  // mouse reporting off
}

}  // namespace

struct CursesFrontEnd::Impl {
  ScreenModel* screen = nullptr;
  EndWatch* ends = nullptr;
  std::unique_ptr<HostTerminalGuard> guard;
  SCREEN* term = nullptr;
  Painter painter;

  bool windowOpen = false;
  Rect wanted;
  bool maximised = false;
  WindowLayout layout;
  View view;
  uint32_t resizesSeen = 0;
  std::deque<Input> typeAhead;
  Clock::time_point lastPump, lastPaint;

  enum class Drag { None, Move, Size } drag = Drag::None;
  int dragX = 0, dragY = 0;

  struct Dialog {
    std::string_view text, caption;
    ButtonSet set;
    size_t focus;
  };
  const Dialog* dialog = nullptr;

  ~Impl() { StopScreen(); }

  void StartScreen() {
    if (term != nullptr) return;
    std::setlocale(LC_CTYPE, "");
    const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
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
    mousemask(BUTTON1_PRESSED | BUTTON1_RELEASED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    mouseinterval(0);
    painter.Start(utf8);
    guard->SetResetSequence(ResetSequence());
    resizesSeen = ends->Resizes();
  }

  void StopScreen() {
    if (term == nullptr) return;
    endwin();
    delscreen(term);
    term = nullptr;
    guard.reset();
    windowOpen = false;
  }

  int Lines() const { return screen->Lines(); }
  int Columns() const { return screen->Columns(); }

  void Relayout() {
    const Rect frame = maximised ? Rect{0, 0, COLS, LINES} : PlaceFrame(wanted, COLS, LINES);
    layout = LayOut(frame);
    view = Clamp(view, layout.client, Lines(), Columns());
  }

  void FollowCursor() {
    view = Follow(view, screen->CursorRow(), screen->CursorColumn(), layout.client, Lines(),
                  Columns());
  }

  void ScrollBy(int rows, int columns) {
    view = Clamp(View{view.top + rows, view.left + columns}, layout.client, Lines(), Columns());
  }

  void Paint() {
    if (term == nullptr) return;
    painter.Desktop(COLS, LINES);
    if (windowOpen) painter.Window(*screen, layout, view, maximised);
    if (dialog != nullptr) {
      painter.Dialog(LayOutDialog(dialog->text, dialog->caption, dialog->set, COLS, LINES),
                     dialog->caption, dialog->set, dialog->focus);
    }
    const int row = screen->CursorRow() - view.top, column = screen->CursorColumn() - view.left;
    const bool cursorShown = windowOpen && dialog == nullptr && !screen->Inactive() && row >= 0 &&
                             row < layout.client.height && column >= 0 &&
                             column < layout.client.width;
    if (cursorShown) move(layout.client.y + row, layout.client.x + column);
    curs_set(cursorShown ? 1 : 0);
    wnoutrefresh(stdscr);
    doupdate();
    lastPaint = Clock::now();
  }

  void CheckResize() {
    if (ends->Resizes() == resizesSeen) return;
    resizesSeen = ends->Resizes();
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resizeterm(size.ws_row, size.ws_col);
    }
    Relayout();
  }

  // The next input without waiting; false when there is none.
  bool NextInput(Input& in) {
    CheckResize();
    while (true) {
      wint_t code;
      const int kind = wget_wch(stdscr, &code);
      if (kind == ERR) return false;
      if (kind != KEY_CODE_YES) {
        in = Input{Input::Text, static_cast<char32_t>(code), 0, {}};
        return true;
      }
      if (code == KEY_RESIZE) {  // curses' own resize report, when it watches SIGWINCH itself
        Relayout();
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

  // Draws, then sleeps until input comes or a signal arrives.
  void Wait() {
    Paint();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ends->WakeFd(), POLLIN, 0}};
    if (poll(fds, ends->WakeFd() >= 0 ? 2 : 1, -1) < 0) return;  // interrupted: look again
    if (fds[1].revents != 0) ends->Drain();
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) ends->Request(EndRequest::Close);
    CheckResize();
  }

  // What the window does with an input whatever it is waiting for; false when the input is
  // left to the caller (typed text, Enter, Backspace, Esc).
  bool HandleWindowInput(const Input& in) {
    if (in.kind == Input::Text) {
      if (in.ch != kCtrlC) return false;
      ends->Request(EndRequest::Interrupt);
      return true;
    }
    if (in.kind == Input::Mouse) return HandleMouse(in.mouse);
    const int page = std::max(layout.client.height, 1);
    switch (in.key) {
      case KEY_PPAGE:
        ScrollBy(-page, 0);
        return true;
      case KEY_NPAGE:
        ScrollBy(page, 0);
        return true;
      case KEY_UP:
        ScrollBy(-1, 0);
        return true;
      case KEY_DOWN:
        ScrollBy(1, 0);
        return true;
      case KEY_LEFT:
        ScrollBy(0, -1);
        return true;
      case KEY_RIGHT:
        ScrollBy(0, 1);
        return true;
      case KEY_HOME:
        view = View{};
        return true;
      case KEY_END:
        FollowCursor();
        return true;
      case KEY_BREAK:
        ends->Request(EndRequest::Interrupt);
        return true;
      case kAltF4:
        ends->Request(EndRequest::Close);
        return true;
      default:
        return false;
    }
  }

  bool HandleMouse(const MEVENT& m) {
    if (m.bstate & BUTTON4_PRESSED) ScrollBy(-kWheelLines, 0);
    if (m.bstate & BUTTON5_PRESSED) ScrollBy(kWheelLines, 0);
    if (m.bstate & BUTTON1_RELEASED) EndDrag(m.x, m.y);
    if (!(m.bstate & BUTTON1_PRESSED)) return true;
    const int pageRows = std::max(layout.client.height, 1);
    const int pageColumns = std::max(layout.client.width, 1);
    switch (HitTest(layout, view, Lines(), Columns(), m.x, m.y)) {
      case Hit::CloseBox:
        ends->Request(EndRequest::Close);
        break;
      case Hit::MaximiseBox:
        maximised = !maximised;
        Relayout();
        break;
      case Hit::Caption:
        BeginDrag(Drag::Move, m.x, m.y);
        break;
      case Hit::SizeGrip:
        BeginDrag(Drag::Size, m.x, m.y);
        break;
      case Hit::LineUp:
        ScrollBy(-1, 0);
        break;
      case Hit::LineDown:
        ScrollBy(1, 0);
        break;
      case Hit::PageUp:
        ScrollBy(-pageRows, 0);
        break;
      case Hit::PageDown:
        ScrollBy(pageRows, 0);
        break;
      case Hit::ColumnLeft:
        ScrollBy(0, -1);
        break;
      case Hit::ColumnRight:
        ScrollBy(0, 1);
        break;
      case Hit::PageLeft:
        ScrollBy(0, -pageColumns);
        break;
      case Hit::PageRight:
        ScrollBy(0, pageColumns);
        break;
      case Hit::Client:
      case Hit::Desktop:
        break;
    }
    return true;
  }

  void BeginDrag(Drag kind, int x, int y) {
    if (maximised) return;
    drag = kind;
    dragX = x;
    dragY = y;
  }

  void EndDrag(int x, int y) {
    const Rect& f = layout.frame;
    if (drag == Drag::Move) wanted = Rect{f.x + x - dragX, f.y + y - dragY, f.width, f.height};
    if (drag == Drag::Size) {
      wanted = Rect{f.x, f.y, std::max(f.width + x - dragX, kMinFrameWidth),
                    std::max(f.height + y - dragY, kMinFrameHeight)};
    }
    if (drag != Drag::None) Relayout();
    drag = Drag::None;
  }

  bool EndPending() const { return ends->Pending() != EndRequest::None; }
};

CursesFrontEnd::CursesFrontEnd() : impl_(std::make_unique<Impl>()) {}
CursesFrontEnd::~CursesFrontEnd() = default;

void CursesFrontEnd::Attach(ScreenModel& screen, EndWatch& ends) {
  impl_->screen = &screen;
  impl_->ends = &ends;
}

void CursesFrontEnd::Open(const WindowSettings& settings) {
  Impl& m = *impl_;
  m.StartScreen();
  m.windowOpen = true;
  m.wanted = RequestedFrame(settings, COLS, LINES);
  m.view = View{};
  m.Relayout();
  m.Paint();
}

void CursesFrontEnd::Wrote(std::string_view) {
  Impl& m = *impl_;
  if (!m.windowOpen) return;
  m.FollowCursor();
  const Clock::time_point now = Clock::now();
  if (now - m.lastPump >= kPumpInterval) {
    m.lastPump = now;
    Input in;
    while (m.NextInput(in)) {
      if (!m.HandleWindowInput(in) && m.typeAhead.size() < kTypeAheadLimit) {
        m.typeAhead.push_back(in);
      }
    }
  }
  if (now - m.lastPaint >= kPaintInterval) m.Paint();
}

std::optional<std::string> CursesFrontEnd::ReadLine(size_t maxBytes) {
  Impl& m = *impl_;
  LineEditor editor(*m.screen, maxBytes);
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
    if (m.HandleWindowInput(in)) continue;
    if (IsEnter(in)) {
      std::string line = editor.Finish();
      m.FollowCursor();
      return line;
    }
    if (IsBackspace(in)) {
      editor.Backspace();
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
  m.typeAhead.clear();  // keys typed before the end do not close the window unseen
  const uint32_t interrupts = m.ends->Interrupts();
  while (m.ends->Pending() != EndRequest::Close && m.ends->Interrupts() == interrupts) {
    Input in;
    if (!m.NextInput(in)) {
      m.Wait();
      continue;
    }
    const bool closeKey = in.kind == Input::Text &&
                          (in.ch == U'q' || in.ch == U'Q' || in.ch == kEsc || in.ch == kCtrlC);
    if (closeKey || IsEnter(in) ||
        (in.kind == Input::Key && (in.key == KEY_BREAK || in.key == kAltF4))) {
      return;
    }
    m.HandleWindowInput(in);
  }
}

void CursesFrontEnd::Destroy() {
  impl_->StopScreen();
  impl_->typeAhead.clear();
}

}  // namespace machine::terminal
