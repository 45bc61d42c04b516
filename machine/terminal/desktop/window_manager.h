// The desktop's windows in z-order, with the focus on one of them that is not minimised (or on
// none): where each stands (asked for, maximised or minimised), its view, and which one a click
// hits. The last row of the screen is the task bar, with a button for every window. Free of curses
// so that it can be checked on its own.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/terminal/desktop/layout.h"

namespace machine::terminal {

using WindowId = int;
inline constexpr WindowId kNoWindow = -1;

struct Placement {
  WindowId id = kNoWindow;
  Rect wanted;
  bool maximised = false, minimised = false;
  View view;
};

class WindowManager {
 public:
  // A new window at the front with the focus.
  void Add(WindowId id, Rect wanted);
  // The focus, if it had it, goes to the front-most window not minimised.
  void Remove(WindowId id);
  bool Has(WindowId id) const { return Find(id) != nullptr; }
  Placement* Find(WindowId id);
  const Placement* Find(WindowId id) const;

  // Brings the window to the front, restored if minimised, with the focus.
  void Raise(WindowId id);
  // To the back; the focus, if it had it, goes to the front-most window not minimised.
  void Minimise(WindowId id);
  // Alt+Esc: the window to the back; the focus, if it had it, to the one then in front.
  void SendToBack(WindowId id);
  WindowId Focused() const { return focus_; }
  // No window has the focus (every one left has ended or is minimised).
  void Unfocus() {
    ++version_;
    focus_ = kNoWindow;
  }
  // Alt+Tab and Alt+Shift+Tab: the focus to the next or the previous window, in the order they
  // came.
  void FocusNext(bool backwards);

  // Where a window `width` x `height` comes: cascaded from the last window added, moved onto a
  // screen of the given size.
  Rect Cascade(int width, int height, int screenColumns, int screenRows) const;
  // The frame as shown on a screen of the given size (the task bar row left free).
  Rect FrameOf(const Placement& p, int screenColumns, int screenRows) const;
  // The front-most shown window whose frame holds the cell.
  WindowId At(int x, int y, int screenColumns, int screenRows) const;

  // Back to front.
  const std::vector<Placement>& ZOrder() const { return windows_; }
  // Changes with every change of the windows, their order, their minimising or the focus (not
  // of a view or a size), so that what follows from those alone need not be worked out again.
  uint64_t Version() const { return version_; }
  // In the order they came, for the task bar and Alt+Tab.
  const std::vector<WindowId>& InOrder() const { return inOrder_; }

 private:
  void FocusFront();

  std::vector<Placement> windows_;  // back to front
  std::vector<WindowId> inOrder_;   // by id, which grows with every window
  WindowId lastAdded_ = kNoWindow;
  WindowId focus_ = kNoWindow;
  uint64_t version_ = 0;  // bumped by each mutator, not by what is changed through Find
};

}  // namespace machine::terminal
