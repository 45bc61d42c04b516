// The full-screen front end's state and its parts, shared by the files that implement it:
// curses_front_end.cpp (the screen, input, waiting and the FrontEnd operations),
// curses_desktop.cpp (geometry, drawing, the console windows' life on the desktop) and
// desktop_input.cpp (keys and the system menu) and desktop_mouse.cpp (clicks and drags).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "machine/signals/end_watch.h"
#include "machine/terminal/console/consoles.h"
#include "machine/terminal/curses/curses_front_end.h"
#include "machine/terminal/curses/curses_painter.h"
#include "machine/terminal/curses/host_terminal_guard.h"
#include "machine/terminal/curses/interrupt_key.h"
#include "machine/terminal/curses/resume_watch.h"
#include "machine/terminal/desktop/layout.h"
#include "machine/terminal/desktop/system_menu.h"
#include "machine/terminal/desktop/window_manager.h"
#include "machine/terminal/window/line_history.h"
#include "machine/terminal/window/message_box.h"
#include "machine/terminal/window/screen_model.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace machine::terminal {

using Clock = std::chrono::steady_clock;

inline constexpr char32_t kCtrlC = 3, kBackspace = 8, kTab = 9, kCtrlL = 12, kEsc = 27, kDel = 127;
inline constexpr int kAltF4 = KEY_F(52);  // F4 with Alt, as xterm-like terminals report it
inline constexpr int kF6 = KEY_F(6), kShiftF6 = KEY_F(18);

struct Input {
  // Byte: one above 0x7F typed under a locale that is not UTF-8, taken as it is.
  enum Kind { Text, Byte, Key, Mouse } kind = Text;
  char32_t ch = 0;
  int key = 0;
  MEVENT mouse{};
};

inline bool IsEnter(const Input& in) {
  return (in.kind == Input::Text && (in.ch == U'\r' || in.ch == U'\n')) ||
         (in.kind == Input::Key && in.key == KEY_ENTER);
}
inline bool IsBackspace(const Input& in) {
  return (in.kind == Input::Text && (in.ch == kBackspace || in.ch == kDel)) ||
         (in.kind == Input::Key && in.key == KEY_BACKSPACE);
}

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
  std::optional<ResumeWatch> resumeWatch;  // while the screen is up
  uint32_t resumesSeen = 0;
  std::deque<Input> typeAhead;
  LineHistory history;  // the prompts' lines, for recall
  Clock::time_point lastPump, lastPaint;
  InterruptKey interruptKey{STDIN_FILENO};
  int readers = 0;

  // Held while the front end reads the keyboard: Ctrl+C is a key then, and a signal once the
  // machine runs again with the program's window in front.
  class Reading {
   public:
    explicit Reading(Impl& m);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    Impl& m_;
  };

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

  struct Extent {
    int lines = 0, columns = 0, cursorLine = 0, cursorColumn = 0;
    bool cursorShown = false;
  };

  // --- the screen, reading input and waiting (curses_front_end.cpp)
  ~Impl();
  void StartScreen();
  void StopScreen();
  // Mouse reporting in the mode the desktop needs (1002: motion while a button is held).
  void ReportDrags();
  void CheckResize();
  // Each window keeps its cursor in view on the new screen.
  void AfterScreenResize();
  // Waits for any event, `timeoutMs` at most (-1: without limit), and deals with what came.
  void RunEvents(int timeoutMs, bool withInput);
  // Draws, then sleeps until input comes, a console has news or a signal arrives.
  void Wait();
  bool HostHungUp() const;
  // One read from curses: ERR, OK (a character in `code`) or KEY_CODE_YES (a key). Under a
  // locale that is not UTF-8, input is read byte by byte: the locale's decoder would drop a
  // byte above 0x7F and what came with it.
  int Read(wint_t& code);
  void Unread(int kind, wint_t code);
  // The next input without waiting; false when there is none.
  bool NextInput(Input& in);
  bool EndPending() const;
  // Between writes: the consoles' news and the user's input, at most every kPumpInterval.
  void Pump();

  // --- the windows' geometry, drawing and the console windows (curses_desktop.cpp)
  Extent ExtentOf(WindowId id) const;
  WindowLayout LayoutOf(const Placement& p) const;
  // Every window's view inside its buffer; a console's pty takes its window's size.
  void Relayout();
  void Follow(WindowId id);
  void FollowCursor();
  void ScrollBy(WindowId id, int rows, int columns);
  std::string CaptionOf(WindowId id) const;
  void Paint();
  // A console window shows once its program has written, or has run for a moment; one whose
  // program ended at once without a word never does. After the program's end the windows of
  // ended programs close.
  void UpdateConsoles();
  // Until the next console window is due to show, in milliseconds; -1 when none is.
  int NextDeadline() const;
  void CloseConsole(WindowId id);
  void CloseWindow(WindowId id);

  // --- what keys do, the system menu (desktop_input.cpp)
  // What the desktop does with an input whatever the program waits for: the mouse, the focus
  // keys, and every key while a console window has the focus. False when the input is the
  // program window's to take (typed text, Enter, Backspace, Esc).
  bool HandleDesktopInput(const Input& in);
  // Alt+Space arrives as Esc and a blank together; an Esc followed by anything else is left
  // as it came.
  bool IsAltSpace(const Input& in);
  void OpenMenu(WindowId id);
  bool HandleMenuInput(const Input& in);
  void Choose(MenuCommand command, WindowId id);
  // Move or Size from the system menu: the arrows move the window or its lower right corner a
  // cell at a time; Enter or Esc ends.
  bool HandleKeyAction(const Input& in);
  void TypeIntoConsole(WindowId id, ConsoleWindow& w, const Input& in);
  // The program window's keys: paging, Ctrl+C and Break, Alt+F4. The arrows, Home, End and
  // Delete are left to the line being typed.
  bool HandleProgramKey(const Input& in);

  // --- clicks and drags (desktop_mouse.cpp)
  bool HandleMouse(const MEVENT& m);
  void Press(int x, int y);
  static bool OnThumb(const Rect& bar, bool vertical, Thumb thumb, int at);
  // The desktop just outside a window's frame grabs its edge or corner.
  void PressEdge(int x, int y);
  void PressTaskBar(int x);
  // Live feedback: the window, its size or its view follows the pointer while the button is held.
  void DragTo(int x, int y);
  // A box acts when the button comes up over the box it went down on.
  void Release(int x, int y);
};

}  // namespace machine::terminal
