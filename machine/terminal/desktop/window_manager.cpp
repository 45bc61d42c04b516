#include "machine/terminal/desktop/window_manager.h"

#include <algorithm>

namespace machine::terminal {

void WindowManager::Add(WindowId id, Rect wanted) {
  ++version_;
  Remove(id);
  windows_.push_back(Placement{id, wanted, false, false, View{}});
  inOrder_.insert(std::upper_bound(inOrder_.begin(), inOrder_.end(), id), id);
  lastAdded_ = id;
  focus_ = id;
}

void WindowManager::Remove(WindowId id) {
  ++version_;
  std::erase_if(windows_, [id](const Placement& p) { return p.id == id; });
  std::erase(inOrder_, id);
  if (focus_ == id) FocusFront();
}

void WindowManager::FocusFront() {
  focus_ = kNoWindow;
  for (auto it = windows_.rbegin(); it != windows_.rend() && focus_ == kNoWindow; ++it)
    if (!it->minimised) focus_ = it->id;
}

Placement* WindowManager::Find(WindowId id) {
  for (Placement& p : windows_)
    if (p.id == id) return &p;
  return nullptr;
}

const Placement* WindowManager::Find(WindowId id) const {
  for (const Placement& p : windows_)
    if (p.id == id) return &p;
  return nullptr;
}

void WindowManager::Raise(WindowId id) {
  ++version_;
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [id](const Placement& p) { return p.id == id; });
  if (it == windows_.end()) return;
  Placement p = *it;
  p.minimised = false;
  windows_.erase(it);
  windows_.push_back(p);
  focus_ = id;
}

void WindowManager::Minimise(WindowId id) {
  ++version_;
  if (Placement* p = Find(id)) p->minimised = true;
  SendToBack(id);
}

void WindowManager::SendToBack(WindowId id) {
  ++version_;
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [id](const Placement& p) { return p.id == id; });
  if (it == windows_.end()) return;
  const Placement p = *it;
  windows_.erase(it);
  windows_.insert(windows_.begin(), p);
  if (focus_ == id) FocusFront();  // the one then in front
}

void WindowManager::FocusNext(bool backwards) {
  const std::vector<WindowId>& ids = inOrder_;
  if (ids.empty()) return;
  const auto at = std::find(ids.begin(), ids.end(), Focused());
  size_t i = at == ids.end() ? 0 : static_cast<size_t>(at - ids.begin());
  i = backwards ? (i + ids.size() - 1) % ids.size() : (i + 1) % ids.size();
  Raise(ids[i]);
}

Rect WindowManager::Cascade(int width, int height, int screenColumns, int screenRows) const {
  const int rows = std::max(screenRows - 1, 1);
  Rect r{2, 1, width, height};
  if (const Placement* last = Find(lastAdded_)) {
    const Rect from = FrameOf(*last, screenColumns, screenRows);
    r.x = from.x + 2;
    r.y = from.y + 1;
  }
  // Back to the top left once the cascade would run off the screen.
  if (r.x + width > screenColumns || r.y + height > rows) r.x = r.y = 0;
  return PlaceFrame(r, screenColumns, rows);
}

Rect WindowManager::FrameOf(const Placement& p, int screenColumns, int screenRows) const {
  const int rows = std::max(screenRows - 1, 1);
  return p.maximised ? Rect{0, 0, screenColumns, rows} : PlaceFrame(p.wanted, screenColumns, rows);
}

WindowId WindowManager::At(int x, int y, int screenColumns, int screenRows) const {
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    if (!it->minimised && FrameOf(*it, screenColumns, screenRows).Contains(x, y)) return it->id;
  }
  return kNoWindow;
}

}  // namespace machine::terminal
