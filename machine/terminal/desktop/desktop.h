// The desktop's rules, free of any terminal: the program's window and the console windows of the
// programs it started, in z-order with the focus on one, the system menu, the dialogs, the
// task bar and what every key and mouse report does. The curses room feeds it the desktop's own
// input events and the screen's size, and draws what it shows.
//
// Keys belong to the focused window's program. The desktop keeps Alt+Space (the system menu),
// Alt+Tab and Alt+Shift+Tab (the next and previous window), Alt+Esc (the front window to the
// back), Alt+F4 (close), Ctrl+L (redraw) and the prefix key Ctrl+], after which Tab or n, Shift+Tab
// or p, Space and Esc do what the Alt keys do, for terminals that keep Alt to themselves; the
// prefix typed twice goes to the program. A console window whose program has ended keeps its text
// and gives the focus back to the window it took it from; given the focus again, Esc, q or Enter
// close it. Closing a console whose program still runs asks first.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/signals/end_watch.h"
#include "machine/terminal/desktop/desktop_console.h"
#include "machine/terminal/desktop/dialog_input.h"
#include "machine/terminal/desktop/input_event.h"
#include "machine/terminal/desktop/layout.h"
#include "machine/terminal/desktop/system_menu.h"
#include "machine/terminal/desktop/task_bar.h"
#include "machine/terminal/desktop/window_manager.h"
#include "machine/terminal/window/screen_model.h"

namespace machine::terminal {

inline constexpr char32_t kPrefixKey = 0x1D;  // Ctrl+]

class Desktop {
 public:
  using Clock = DesktopConsole::Clock;
  static constexpr WindowId kProgram = 0;

  // `requestEnd` asks the program to end: an interrupt (Ctrl+C) or a close (its close box).
  Desktop(DesktopConsoles& consoles, std::function<void(EndRequest)> requestEnd);

  // --- the screen and the program's window
  // Every window keeps its cursor in view on the new screen.
  void SetScreenSize(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Under a locale that is not UTF-8 the desktop's own text keeps to ASCII.
  void SetAsciiOnly(bool ascii) { ascii_ = ascii; }
  void OpenProgram(ScreenModel& screen, const WindowSettings& settings);
  // The program's window goes; the desktop stays while console windows remain.
  void CloseProgram();
  bool Has(WindowId id) const { return wm_.Has(id); }
  void FollowProgramCursor() { Follow(kProgram); }
  // How to open the relay trace's live view, which the program window's system menu then offers.
  void OfferTrace(std::function<void()> open) { openTrace_ = std::move(open); }

  // --- the console windows
  // A console window shows once its program has written or has run kSilentEnd; one whose
  // program ended at once without a word never does. A console whose program ends gives the
  // focus back. Called after every wait.
  void UpdateConsoles(Clock::time_point now);
  // Until the next console window is due to show, in milliseconds; -1 when none is.
  int NextDeadline(Clock::time_point now) const;
  // The consoles whose window may look different since the last call (they wrote, ended or
  // showed); what else changes a window's look is the window manager's to tell.
  std::set<WindowId> TakeChangedWindows();
  // How many consoles' ends the desktop has seen: with the window manager's version, what the
  // task bar's buttons follow from.
  uint64_t EndsSeen() const { return endsSeen_; }

  // --- input
  // What the desktop does with an input whatever the program waits for. False when it is the
  // program window's to take: typed text, Enter, Backspace and the keys nothing else uses.
  bool Handle(const InputEvent& in);
  // The program's message box, modal until answered (Ctrl+C still interrupts).
  void ShowMessageBox(Dialog dialog);
  // The answer once given; the box goes with it.
  std::optional<int16_t> TakeAnswer();
  void CloseMessageBox();

  // --- what is shown
  const WindowManager& Windows() const { return wm_; }
  Extent ExtentOf(WindowId id) const;
  WindowLayout LayoutOf(const Placement& p) const;
  std::string CaptionOf(WindowId id) const;
  // Its state for the task bar: "exit N" once ended, "min" while minimised.
  std::string StateOf(WindowId id) const;
  // The program's ended window or a console whose program has ended: Esc, q or Enter close it.
  bool Finished(WindowId id) const;
  struct Menu {
    WindowId id = kNoWindow;
    size_t focus = 0;
    bool edit = false;  // the Edit submenu is open, with its own focus
    size_t editFocus = 0;
  };
  const Menu& OpenMenu() const { return menu_; }
  MenuItems SystemMenuOf(WindowId id) const;
  // The last row: a button per window in the order they came, the last start's outcome at the
  // right end.
  struct TaskBar {
    std::vector<WindowId> ids;  // of the buttons shown
    std::vector<Rect> buttons;
    std::vector<std::string> labels;
    Rect more;  // how many more there are, where they do not all fit
    std::string moreText;
    std::string_view notice;
    Rect noticeAt;
  };
  TaskBar TaskBarLayout() const;
  // The selected block of one window's cells, from the anchor to the cursor (inclusive), made
  // with the mouse or in Mark mode, where the keys move and (with Shift) stretch it.
  struct Selection {
    WindowId id = kNoWindow;
    int anchorLine = 0, anchorColumn = 0, line = 0, column = 0;
    bool marking = false;
  };
  const Selection& Selected() const { return selection_; }
  // The selection where it shows on the screen, cut to its window's text area.
  std::optional<Rect> SelectionOnScreen() const;
  // What Copy took, once, for the host terminal's clipboard; reda keeps its own copy too.
  std::optional<std::string> TakeCopied() { return std::exchange(copied_, std::nullopt); }
  // Text pasted into the program's typed line, as the keys that type it.
  std::vector<Key> TakeProgramKeys() { return std::exchange(programKeys_, {}); }
  // The dialog in front: the program's message box, or the question before a console closes.
  const Dialog* ShownDialog() const;
  // A console's program asks for motion with no button held: the host terminal must report it.
  bool WantsAllMotion() const;
  // True once after something asked for the whole screen to be drawn again (Ctrl+L).
  bool TakeRedraw() { return std::exchange(redraw_, false); }
  // True once after a key that nothing could take: the user hears it went nowhere.
  bool TakeBeep() { return std::exchange(beep_, false); }

 private:
  // --- geometry, views and closing (desktop.cpp)
  void Relayout();
  void Follow(WindowId id);
  void ScrollBy(WindowId id, int rows, int columns);
  int PageOf(WindowId id) const;
  void ShowConsole(WindowId id);
  // The focus goes back to the window the console took it from, else to the front-most that
  // is neither finished nor minimised, else to none.
  void GiveFocusBack(WindowId id);
  // The front-most window neither minimised nor finished, or kNoWindow.
  WindowId FrontUnfinished() const;
  // The close box, Alt+F4, the menu's Close: a running console asks first.
  void CloseWindow(WindowId id);
  void CloseNow(WindowId id);

  // --- keys and the system menu (desktop_keys.cpp)
  // Alt+Space, Alt+Tab, Alt+Esc, Ctrl+L and the prefix: true when the desktop took the key.
  bool HandleDesktopKey(const Key& k);
  bool HandlePrefixed(const Key& k);
  void Open(WindowId id);
  bool HandleMenuInput(const InputEvent& in);
  void Choose(MenuCommand command, WindowId id);
  // Move or Size from the system menu: the arrows move the window or its lower right corner a
  // cell at a time; Enter or Esc ends.
  bool HandleKeyAction(const InputEvent& in);
  bool HandleQuestion(const InputEvent& in);
  void TypeIntoConsole(WindowId id, DesktopConsole& c, const Key& k);
  // The program window's keys: paging, Ctrl+C, Alt+F4; the close keys once it has ended.
  bool HandleProgramKey(const Key& k);
  // Esc, q, Q, Enter, Alt+F4.
  static bool IsCloseKey(const Key& k);

  // --- selection, copy and paste (desktop_edit.cpp)
  void StartMark(WindowId id);
  void SelectAll(WindowId id);
  // Mark mode's keys: arrows move the cursor (Shift stretches the block), Enter copies, Esc
  // ends.
  bool HandleMark(const Key& k);
  void Copy(WindowId id);
  void Paste(WindowId id);
  // A cell of the window's buffer under a screen cell, kept inside the buffer.
  std::pair<int, int> CellAt(const Placement& p, int x, int y) const;
  // Cells [from, to) of a buffer line as UTF-8, blanks at its end cut.
  std::string TextOf(WindowId id, int line, int from, int to) const;

  // --- clicks and drags (desktop_mouse.cpp)
  bool HandleMouse(const Mouse& m);
  // Reports in the text area of a console whose program asked for the mouse are the
  // program's (Shift keeps them the desktop's), and so is the pointer from a press it took
  // until the release. True when the program took the report.
  bool ForwardMouse(const Mouse& m);
  // The wheel over a console on its alternate screen whose program asked for no mouse: cursor
  // keys, as xterm's alternateScroll gives.
  bool WheelAsKeys(const Mouse& m);
  void Press(int x, int y);
  static bool OnThumb(const Rect& bar, bool vertical, Thumb thumb, int at);
  // The desktop just outside a window's frame grabs its edge or corner.
  void PressEdge(int x, int y);
  void PressTaskBar(int x);
  // Live feedback: the window, its size or its view follows the pointer while the button is held.
  void DragTo(int x, int y);
  // A box acts when the button comes up over the box it went down on.
  void Release(int x, int y);

  DesktopConsoles& consoles_;
  std::function<void(EndRequest)> requestEnd_;
  std::function<void()> openTrace_;  // none: the trace cannot be watched
  ScreenModel* program_ = nullptr;
  WindowManager wm_;
  int columns_ = 80, rows_ = 24;
  // For each console window shown, the window that had the focus when it came.
  std::map<WindowId, WindowId> focusTakenFrom_;
  // Consoles whose end the desktop has seen.
  std::set<WindowId> ended_;
  uint64_t endsSeen_ = 0;
  // Consoles not yet shown: each is looked at every turn until it writes or kSilentEnd passes.
  std::set<WindowId> unshown_;
  std::set<WindowId> changed_;  // since TakeChangedWindows
  // Consoles that asked for every motion when last looked at: only output changes that.
  std::set<WindowId> allMotion_;

  // A press on a caption, sizing corner or scroll-bar thumb drags it until the release, which
  // is also when a box pressed acts.
  struct Drag {
    enum class Kind { None, Move, Size, VerticalThumb, HorizontalThumb, Box, Select };
    Kind kind = Kind::None;
    WindowId id = kNoWindow;
    int x = 0, y = 0;
    Rect frame;
    View view;
    Hit box = Hit::Desktop;
    Edges edges;
  } drag_;
  WindowId mouseOwner_ = kNoWindow;  // the console whose program took a press
  Menu menu_;
  struct KeyAction {
    enum class Kind { None, Move, Size, Scroll };
    Kind kind = Kind::None;
    WindowId id = kNoWindow;
  } keyAction_;
  std::optional<Dialog> messageBox_;
  std::optional<int16_t> answer_;
  struct Question {
    WindowId id;
    Dialog dialog;
  };
  std::optional<Question> question_;
  Selection selection_;
  std::string clipboard_;
  std::optional<std::string> copied_;
  std::vector<Key> programKeys_;
  bool ascii_ = false;
  bool prefix_ = false;
  bool redraw_ = false;
  bool beep_ = false;
};

}  // namespace machine::terminal
