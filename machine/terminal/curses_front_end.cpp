#include "machine/terminal/curses_front_end.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>

#include "machine/terminal/consoles.h"
#include "machine/terminal/curses_painter.h"
#include "machine/terminal/dialog_layout.h"
#include "machine/terminal/host_terminal_guard.h"
#include "machine/terminal/layout.h"
#include "machine/terminal/line_editor.h"
#include "machine/terminal/message_box.h"
#include "machine/terminal/system_menu.h"
#include "machine/terminal/utf8.h"
#include "machine/terminal/window_manager.h"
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

constexpr char32_t kCtrlC = 3, kBackspace = 8, kTab = 9, kCtrlL = 12, kEsc = 27, kDel = 127;
constexpr int kAltF4 = KEY_F(52);  // F4 with Alt, as xterm-like terminals report it
constexpr int kF6 = KEY_F(6), kShiftF6 = KEY_F(18);

struct Input {
  // Byte: one above 0x7F typed under a locale that is not UTF-8, taken as it is.
  enum Kind { Text, Byte, Key, Mouse } kind = Text;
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
  static constexpr WindowId kProgram = 0;

  ScreenModel* screen = nullptr;
  EndWatch* ends = nullptr;
  std::unique_ptr<HostTerminalGuard> guard;
  SCREEN* term = nullptr;
  Painter painter;
  WindowManager wm;
  terminal::Consoles consoles;

  bool windowOpen = false;  // the program's own window
  bool utf8Input = true;    // else input is read byte by byte
  bool programEnded = false;
  bool hostGone = false;
  uint32_t resizesSeen = 0;
  std::deque<Input> typeAhead;
  Clock::time_point lastPump, lastPaint;

  // A press on a caption, sizing corner or scroll-bar thumb drags it until the release, which
  // is also when a box pressed acts.
  struct Drag {
    enum Kind { None, Move, Size, VerticalThumb, HorizontalThumb, Box } kind = None;
    WindowId id = kNoWindow;
    int x = 0, y = 0;
    Rect frame;
    View view;
    Hit box = Hit::Desktop;
    Edges edges;
  } drag;

  // The system menu while it is open, and a Move or Size by the arrow keys chosen from it.
  struct Menu {
    WindowId id = kNoWindow;
    size_t focus = 0;
  } menu;
  struct KeyAction {
    enum Kind { None, Move, Size } kind = None;
    WindowId id = kNoWindow;
  } keyAction;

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
    // Motion reports while a button is held, for the live feedback of a drag.
    std::fputs("\033[?1002h", stdout);
    std::fflush(stdout);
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

  // --- the windows' geometry ----------------------------------------------------------------

  struct Extent {
    int lines = 0, columns = 0, cursorLine = 0, cursorColumn = 0;
    bool cursorShown = false;
  };

  Extent ExtentOf(WindowId id) const {
    if (id == kProgram) {
      return Extent{screen->Lines(), screen->Columns(), screen->CursorRow(), screen->CursorColumn(),
                    dialog == nullptr && !screen->Inactive()};
    }
    const ConsoleWindow* w = consoles.Find(id);
    if (w == nullptr) return Extent{};
    const ConsoleScreen& s = w->Screen();
    return Extent{s.Lines(), s.Columns(), s.CursorLine(), s.CursorColumn(),
                  dialog == nullptr && w->Running() && s.CursorVisible()};
  }

  WindowLayout LayoutOf(const Placement& p) const { return LayOut(wm.FrameOf(p, COLS, LINES)); }

  // Every window's view inside its buffer; a console's pty takes its window's size.
  void Relayout() {
    for (const Placement& placement : wm.ZOrder()) {
      Placement& p = *wm.Find(placement.id);
      const WindowLayout l = LayoutOf(p);
      if (ConsoleWindow* w = consoles.Find(p.id)) {
        w->Resize(std::max(l.client.height, 1), std::max(l.client.width, 1));
      }
      const Extent e = ExtentOf(p.id);
      p.view = Clamp(p.view, l.client, e.lines, e.columns);
    }
  }

  void Follow(WindowId id) {
    Placement* p = wm.Find(id);
    if (p == nullptr) return;
    const Extent e = ExtentOf(id);
    p->view = terminal::Follow(p->view, e.cursorLine, e.cursorColumn, LayoutOf(*p).client, e.lines,
                               e.columns);
  }
  void FollowCursor() { Follow(kProgram); }

  void ScrollBy(WindowId id, int rows, int columns) {
    Placement* p = wm.Find(id);
    if (p == nullptr) return;
    const Extent e = ExtentOf(id);
    p->view = Clamp(View{p->view.top + rows, p->view.left + columns}, LayoutOf(*p).client, e.lines,
                    e.columns);
  }

  // --- drawing --------------------------------------------------------------------------------

  std::string CaptionOf(WindowId id) const {
    if (id == kProgram) return std::string(screen->Caption());
    const ConsoleWindow* w = consoles.Find(id);
    return w == nullptr ? std::string() : w->Caption();
  }

  void Paint() {
    if (term == nullptr) return;
    painter.Desktop(COLS, LINES);
    const WindowId focused = wm.Focused();
    for (const Placement& p : wm.ZOrder()) {
      if (p.minimised) continue;
      const WindowLayout l = LayoutOf(p);
      const Extent e = ExtentOf(p.id);
      const bool inactive = p.id == kProgram && screen->Inactive();
      painter.Frame(
          l, {CaptionOf(p.id), p.id == focused, inactive, p.maximised, e.lines, e.columns}, p.view);
      if (p.id == kProgram) {
        painter.Client(*screen, l.client, p.view);
      } else if (ConsoleWindow* w = consoles.Find(p.id)) {
        painter.Client(w->Screen(), l.client, p.view);
      }
    }
    const std::vector<WindowId> ids = wm.InOrder();
    std::vector<std::string> labels;
    size_t focusedButton = ids.size();
    for (size_t i = 0; i < ids.size(); ++i) {
      labels.push_back(CaptionOf(ids[i]));
      if (ids[i] == focused) focusedButton = i;
    }
    painter.TaskBar(LayOutTaskBar(ids.size(), COLS, LINES), labels, focusedButton, COLS, LINES - 1);
    if (const Placement* p = wm.Find(menu.id)) {
      painter.SystemMenu(LayOutSystemMenu(LayoutOf(*p).frame, COLS, LINES), p->maximised,
                         p->minimised, menu.focus);
    }
    if (dialog != nullptr) {
      painter.Dialog(LayOutDialog(dialog->text, dialog->caption, dialog->set, COLS, LINES),
                     dialog->caption, dialog->set, dialog->focus);
    }
    bool cursorShown = false;
    if (const Placement* p = wm.Find(focused)) {
      const Extent e = ExtentOf(focused);
      const Rect client = LayoutOf(*p).client;
      const int row = e.cursorLine - p->view.top, column = e.cursorColumn - p->view.left;
      cursorShown =
          e.cursorShown && row >= 0 && row < client.height && column >= 0 && column < client.width;
      if (cursorShown) move(client.y + row, client.x + column);
    }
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
    AfterScreenResize();
  }

  // Each window keeps its cursor in view on the new screen.
  void AfterScreenResize() {
    Relayout();
    for (const Placement& p : wm.ZOrder()) Follow(p.id);
    Paint();
  }

  // --- the console windows --------------------------------------------------------------------

  // A console window shows once its program has written, or has run for a moment; one whose
  // program ended at once without a word never does. After the program's end the windows of
  // ended programs close.
  void UpdateConsoles() {
    std::vector<WindowId> ids;
    for (const auto& [id, w] : consoles.All()) ids.push_back(id);
    for (WindowId id : ids) {
      ConsoleWindow& w = *consoles.Find(id);
      const bool news = w.TakeNews();
      if (w.EndedSilently() || (programEnded && !w.Running())) {
        CloseConsole(id);
        continue;
      }
      if (!wm.Has(id)) {
        if (!w.WroteAnything() && w.Running() &&
            Clock::now() - w.StartedAt() < ConsoleWindow::kSilentEnd) {
          continue;
        }
        wm.Add(id, wm.Cascade(ConsoleWindow::kDefaultColumns + 1, ConsoleWindow::kDefaultRows + 2,
                              COLS, LINES));
        Relayout();
      }
      if (news) Follow(id);
    }
  }

  // Until the next console window is due to show, in milliseconds; -1 when none is.
  int NextDeadline() const {
    int timeout = -1;
    for (const auto& [id, w] : consoles.All()) {
      if (wm.Has(id) || !w->Running()) continue;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                            w->StartedAt() + ConsoleWindow::kSilentEnd - Clock::now())
                            .count();
      const int ms = static_cast<int>(std::max<int64_t>(left, 0));
      timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }
    return timeout;
  }

  void CloseConsole(WindowId id) {
    consoles.Close(id);
    wm.Remove(id);
  }

  // Waits for any event, `timeoutMs` at most (-1: without limit), and deals with what came.
  void RunEvents(int timeoutMs, bool withInput) {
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
  }

  // Draws, then sleeps until input comes, a console has news or a signal arrives.
  void Wait() {
    Paint();
    RunEvents(-1, true);
  }

  bool HostHungUp() const { return hostGone || ends->Hangups() > 0; }

  // --- input ----------------------------------------------------------------------------------

  // One read from curses: ERR, OK (a character in `code`) or KEY_CODE_YES (a key). Under a
  // locale that is not UTF-8, input is read byte by byte: the locale's decoder would drop a
  // byte above 0x7F and what came with it.
  int Read(wint_t& code) {
    if (utf8Input) return wget_wch(stdscr, &code);
    const int c = wgetch(stdscr);
    if (c == ERR) return ERR;
    code = static_cast<wint_t>(c);
    return c >= KEY_MIN ? KEY_CODE_YES : OK;
  }

  void Unread(int kind, wint_t code) {
    if (kind == KEY_CODE_YES || !utf8Input) {
      ungetch(static_cast<int>(code));
    } else if (kind == OK) {
      unget_wch(static_cast<wchar_t>(code));
    }
  }

  // The next input without waiting; false when there is none.
  bool NextInput(Input& in) {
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

  // What the desktop does with an input whatever the program waits for: the mouse, the focus
  // keys, and every key while a console window has the focus. False when the input is the
  // program window's to take (typed text, Enter, Backspace, Esc).
  bool HandleDesktopInput(const Input& in) {
    if (menu.id != kNoWindow) return HandleMenuInput(in);
    if (keyAction.kind != KeyAction::None) return HandleKeyAction(in);
    if (in.kind == Input::Mouse) return HandleMouse(in.mouse);
    if (IsAltSpace(in)) {
      OpenMenu(wm.Focused());
      return true;
    }
    if (in.kind == Input::Key && (in.key == kF6 || in.key == kShiftF6)) {
      wm.FocusNext(in.key == kShiftF6);
      return true;
    }
    if (in.kind == Input::Text && in.ch == kCtrlL) {
      clearok(curscr, TRUE);
      Paint();
    }
    const WindowId focused = wm.Focused();
    if (ConsoleWindow* w = consoles.Find(focused)) {
      TypeIntoConsole(focused, *w, in);
      return true;
    }
    if (in.kind == Input::Text && in.ch == kCtrlL) return true;
    return HandleProgramKey(in);
  }

  // Alt+Space arrives as Esc and a blank together; an Esc followed by anything else is left
  // as it came.
  bool IsAltSpace(const Input& in) {
    if (in.kind != Input::Text || in.ch != kEsc) return false;
    wint_t next;
    const int kind = Read(next);
    if (kind == OK && next == L' ') return true;
    Unread(kind, next);
    return false;
  }

  void OpenMenu(WindowId id) {
    const Placement* p = wm.Find(id);
    if (p == nullptr) return;
    wm.Raise(id);
    menu = Menu{id, NextEnabledItem(kSystemMenu.size() - 1, false, p->maximised, false)};
  }

  bool HandleMenuInput(const Input& in) {
    Placement* p = wm.Find(menu.id);
    if (p == nullptr) {
      menu = Menu{};
      return true;
    }
    const bool maximised = p->maximised, minimised = p->minimised;
    std::optional<size_t> chosen;
    if (in.kind == Input::Mouse) {
      if (!(in.mouse.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))) return true;
      const std::optional<size_t> at =
          MenuItemAt(LayOutSystemMenu(LayoutOf(*p).frame, COLS, LINES), in.mouse.x, in.mouse.y);
      if (!at) {
        menu = Menu{};  // a click elsewhere closes the menu
        return true;
      }
      chosen = at;
    } else if (in.kind == Input::Key && (in.key == KEY_UP || in.key == KEY_DOWN)) {
      menu.focus = NextEnabledItem(menu.focus, in.key == KEY_UP, maximised, minimised);
    } else if (IsEnter(in)) {
      chosen = menu.focus;
    } else if (in.kind == Input::Text && in.ch == kEsc) {
      menu = Menu{};
    } else if (in.kind == Input::Text) {
      chosen = MenuItemByLetter(in.ch, maximised, minimised);
    }
    if (chosen && MenuItemEnabled(kSystemMenu[*chosen].command, maximised, minimised)) {
      const WindowId id = menu.id;
      menu = Menu{};
      Choose(kSystemMenu[*chosen].command, id);
    }
    return true;
  }

  void Choose(MenuCommand command, WindowId id) {
    Placement* p = wm.Find(id);
    if (p == nullptr) return;
    switch (command) {
      case MenuCommand::Restore:
        p->maximised = false;
        wm.Raise(id);
        break;
      case MenuCommand::Move:
      case MenuCommand::Size:
        p->wanted = wm.FrameOf(*p, COLS, LINES);
        keyAction = KeyAction{command == MenuCommand::Move ? KeyAction::Move : KeyAction::Size, id};
        break;
      case MenuCommand::Minimise:
        wm.Minimise(id);
        break;
      case MenuCommand::Maximise:
        p->maximised = true;
        wm.Raise(id);
        break;
      case MenuCommand::Close:
        CloseWindow(id);
        return;
    }
    Relayout();
  }

  // Move or Size from the system menu: the arrows move the window or its lower right corner a
  // cell at a time; Enter or Esc ends.
  bool HandleKeyAction(const Input& in) {
    Placement* p = wm.Find(keyAction.id);
    if (p == nullptr || IsEnter(in) || (in.kind == Input::Text && in.ch == kEsc)) {
      keyAction = KeyAction{};
      return true;
    }
    if (in.kind != Input::Key) return true;
    const int dx = in.key == KEY_LEFT ? -1 : in.key == KEY_RIGHT ? 1 : 0;
    const int dy = in.key == KEY_UP ? -1 : in.key == KEY_DOWN ? 1 : 0;
    const Rect f = wm.FrameOf(*p, COLS, LINES);
    p->wanted = keyAction.kind == KeyAction::Move
                    ? Rect{f.x + dx, f.y + dy, f.width, f.height}
                    : SizedFrame(f, Edges{false, true, false, true}, dx, dy);
    Relayout();
    return true;
  }

  void CloseWindow(WindowId id) {
    if (id == kProgram) {
      ends->Request(EndRequest::Close);
    } else {
      CloseConsole(id);
    }
  }

  void TypeIntoConsole(WindowId id, ConsoleWindow& w, const Input& in) {
    const int page = std::max(LayoutOf(*wm.Find(id)).client.height, 1);
    ConsoleScreen& s = w.Screen();
    if (in.kind == Input::Text) {
      s.TypeCharacter(in.ch);
    } else if (in.kind == Input::Byte) {
      w.Type(std::string(1, static_cast<char>(in.ch)));
    } else if (in.key == KEY_SPREVIOUS) {
      ScrollBy(id, -page, 0);
      return;
    } else if (in.key == KEY_SNEXT) {
      ScrollBy(id, page, 0);
      return;
    } else if (in.key == kAltF4) {
      CloseConsole(id);
      return;
    } else if (in.key >= KEY_F(1) && in.key <= KEY_F(24)) {
      const int n = in.key - KEY_F0;
      s.TypeKey(ConsoleKey::Function, n > 12, false, n > 12 ? n - 12 : n);
    } else {
      static constexpr std::pair<int, ConsoleKey> kKeys[] = {
          {KEY_ENTER, ConsoleKey::Enter},  {KEY_BACKSPACE, ConsoleKey::Backspace},
          {KEY_UP, ConsoleKey::Up},        {KEY_DOWN, ConsoleKey::Down},
          {KEY_LEFT, ConsoleKey::Left},    {KEY_RIGHT, ConsoleKey::Right},
          {KEY_IC, ConsoleKey::Insert},    {KEY_DC, ConsoleKey::Delete},
          {KEY_HOME, ConsoleKey::Home},    {KEY_END, ConsoleKey::End},
          {KEY_PPAGE, ConsoleKey::PageUp}, {KEY_NPAGE, ConsoleKey::PageDown},
          {KEY_BTAB, ConsoleKey::Tab},     {KEY_SR, ConsoleKey::Up},
          {KEY_SF, ConsoleKey::Down},      {KEY_SLEFT, ConsoleKey::Left},
          {KEY_SRIGHT, ConsoleKey::Right},
      };
      const bool shift = in.key == KEY_BTAB || in.key == KEY_SR || in.key == KEY_SF ||
                         in.key == KEY_SLEFT || in.key == KEY_SRIGHT;
      for (const auto& [code, key] : kKeys) {
        if (code == in.key) s.TypeKey(key, shift);
      }
    }
    Follow(id);  // typing brings the view back to the cursor, as a terminal does
    w.SendInput();
  }

  // The program window's keys: scrolling, Ctrl+C and Break, Alt+F4.
  bool HandleProgramKey(const Input& in) {
    if (in.kind == Input::Byte) return false;
    if (in.kind == Input::Text) {
      if (in.ch != kCtrlC) return false;
      ends->Request(EndRequest::Interrupt);
      return true;
    }
    const Placement* p = wm.Find(kProgram);
    const int page = p == nullptr ? 1 : std::max(LayoutOf(*p).client.height, 1);
    switch (in.key) {
      case KEY_PPAGE:
      case KEY_SPREVIOUS:
        ScrollBy(kProgram, -page, 0);
        return true;
      case KEY_NPAGE:
      case KEY_SNEXT:
        ScrollBy(kProgram, page, 0);
        return true;
      case KEY_UP:
        ScrollBy(kProgram, -1, 0);
        return true;
      case KEY_DOWN:
        ScrollBy(kProgram, 1, 0);
        return true;
      case KEY_LEFT:
        ScrollBy(kProgram, 0, -1);
        return true;
      case KEY_RIGHT:
        ScrollBy(kProgram, 0, 1);
        return true;
      case KEY_HOME:
        if (Placement* q = wm.Find(kProgram)) q->view = View{};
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
    const bool press = (m.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0;
    const bool release = (m.bstate & (BUTTON1_RELEASED | BUTTON1_CLICKED)) != 0;
    if (m.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) {
      const WindowId under = wm.At(m.x, m.y, COLS, LINES);
      ScrollBy(under, m.bstate & BUTTON4_PRESSED ? -kWheelLines : kWheelLines, 0);
    }
    if (press) Press(m.x, m.y);
    if (drag.kind != Drag::None && !press) DragTo(m.x, m.y);
    if (release) Release(m.x, m.y);
    return true;
  }

  void Press(int x, int y) {
    drag = Drag{};
    const WindowId id = wm.At(x, y, COLS, LINES);
    if (id == kNoWindow) {
      if (y == LINES - 1) {
        PressTaskBar(x);
      } else {
        PressEdge(x, y);
      }
      return;
    }
    wm.Raise(id);
    Placement& p = *wm.Find(id);
    const WindowLayout l = LayoutOf(p);
    const Extent e = ExtentOf(id);
    const Hit hit = HitTest(l, p.view, e.lines, e.columns, x, y);
    drag = Drag{Drag::None, id, x, y, l.frame, p.view, hit, Edges{}};
    const int pageRows = std::max(l.client.height, 1);
    const int pageColumns = std::max(l.client.width, 1);
    switch (hit) {
      case Hit::CloseBox:
      case Hit::MinimiseBox:
      case Hit::MaximiseBox:
        drag.kind = Drag::Box;
        break;
      case Hit::Caption:
        if (!p.maximised) drag.kind = Drag::Move;
        break;
      case Hit::SizeGrip:
        if (!p.maximised) drag.kind = Drag::Size;
        drag.edges = Edges{false, true, false, true};
        break;
      case Hit::SystemMenuBox:
        OpenMenu(id);
        break;
      case Hit::LineUp:
        ScrollBy(id, -1, 0);
        break;
      case Hit::LineDown:
        ScrollBy(id, 1, 0);
        break;
      case Hit::PageUp:
      case Hit::PageDown:
        if (OnThumb(l.verticalBar, true,
                    ThumbOf(l.verticalBar.height - 2, e.lines, l.client.height, p.view.top), y)) {
          drag.kind = Drag::VerticalThumb;
        } else {
          ScrollBy(id, hit == Hit::PageUp ? -pageRows : pageRows, 0);
        }
        break;
      case Hit::PageLeft:
      case Hit::PageRight:
        if (OnThumb(l.horizontalBar, false,
                    ThumbOf(l.horizontalBar.width - 2, e.columns, l.client.width, p.view.left),
                    x)) {
          drag.kind = Drag::HorizontalThumb;
        } else {
          ScrollBy(id, 0, hit == Hit::PageLeft ? -pageColumns : pageColumns);
        }
        break;
      case Hit::ColumnLeft:
        ScrollBy(id, 0, -1);
        break;
      case Hit::ColumnRight:
        ScrollBy(id, 0, 1);
        break;
      case Hit::Client:
      case Hit::Desktop:
        break;
    }
  }

  static bool OnThumb(const Rect& bar, bool vertical, Thumb thumb, int at) {
    const int offset = (vertical ? at - bar.y : at - bar.x) - 1;
    return thumb.length > 0 && offset >= thumb.start && offset < thumb.start + thumb.length;
  }

  // The desktop just outside a window's frame grabs its edge or corner.
  void PressEdge(int x, int y) {
    const std::vector<Placement>& order = wm.ZOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
      if (it->minimised || it->maximised) continue;
      const Rect frame = wm.FrameOf(*it, COLS, LINES);
      const Edges edges = EdgesAt(frame, x, y);
      if (!edges.Any()) continue;
      const WindowId id = it->id;
      wm.Raise(id);
      drag = Drag{Drag::Size, id, x, y, frame, wm.Find(id)->view, Hit::Desktop, edges};
      return;
    }
  }

  void PressTaskBar(int x) {
    const std::vector<WindowId> ids = wm.InOrder();
    const std::vector<Rect> buttons = LayOutTaskBar(ids.size(), COLS, LINES);
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i].Contains(x, LINES - 1)) wm.Raise(ids[i]);
    }
  }

  // Live feedback: the window, its size or its view follows the pointer while the button is held.
  void DragTo(int x, int y) {
    Placement* p = wm.Find(drag.id);
    if (p == nullptr) return;
    const Rect& f = drag.frame;
    const int dx = x - drag.x, dy = y - drag.y;
    const Extent e = ExtentOf(drag.id);
    const WindowLayout l = LayoutOf(*p);
    switch (drag.kind) {
      case Drag::Move:
        p->wanted = Rect{f.x + dx, f.y + dy, f.width, f.height};
        break;
      case Drag::Size:
        p->wanted = SizedFrame(f, drag.edges, dx, dy);
        break;
      case Drag::VerticalThumb:
        p->view.top =
            ViewForThumb(l.verticalBar.height - 2, e.lines, l.client.height, drag.view.top, dy);
        break;
      case Drag::HorizontalThumb:
        p->view.left =
            ViewForThumb(l.horizontalBar.width - 2, e.columns, l.client.width, drag.view.left, dx);
        break;
      case Drag::Box:
      case Drag::None:
        return;
    }
    Relayout();
  }

  // A box acts when the button comes up over the box it went down on.
  void Release(int x, int y) {
    const Drag done = drag;
    drag = Drag{};
    if (done.kind != Drag::Box) return;
    Placement* p = wm.Find(done.id);
    if (p == nullptr) return;
    const Extent e = ExtentOf(done.id);
    if (HitTest(LayoutOf(*p), p->view, e.lines, e.columns, x, y) != done.box) return;
    switch (done.box) {
      case Hit::CloseBox:
        CloseWindow(done.id);
        break;
      case Hit::MinimiseBox:
        wm.Minimise(done.id);
        break;
      case Hit::MaximiseBox:
        p->maximised = !p->maximised;
        Relayout();
        break;
      default:
        break;
    }
  }

  bool EndPending() const { return ends->Pending() != EndRequest::None; }

  // Between writes: the consoles' news and the user's input, at most every kPumpInterval.
  void Pump() {
    const Clock::time_point now = Clock::now();
    if (now - lastPump < kPumpInterval) return;
    lastPump = now;
    RunEvents(0, false);
    Input in;
    while (NextInput(in)) {
      if (!HandleDesktopInput(in) && typeAhead.size() < kTypeAheadLimit) typeAhead.push_back(in);
    }
  }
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
    if (m.HandleDesktopInput(in)) continue;
    if (IsEnter(in)) {
      std::string line = editor.Finish();
      m.FollowCursor();
      return line;
    }
    if (IsBackspace(in)) {
      editor.Backspace();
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
  if (m.HostHungUp()) m.consoles.HangUpAll();
  m.StopScreen();
  m.consoles.ReapFor(std::chrono::milliseconds(250));
}

}  // namespace machine::terminal
