#include <algorithm>
#include <string>
#include <utility>

#include "machine/terminal/desktop/desktop.h"
#include "machine/text/utf8.h"

namespace machine::terminal {

namespace {

std::string CutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

std::pair<int, int> Desktop::CellAt(const Placement& p, int x, int y) const {
  const Rect client = LayoutOf(p).client;
  const Extent e = ExtentOf(p.id);
  const int line = std::clamp(p.view.top + y - client.y, 0, std::max(e.lines - 1, 0));
  const int column = std::clamp(p.view.left + x - client.x, 0, std::max(e.columns - 1, 0));
  return {line, column};
}

std::string Desktop::TextOf(WindowId id, int line, int from, int to) const {
  if (const DesktopConsole* c = consoles_.Console(id)) return c->Text(line, from, to);
  if (id != kProgram || program_ == nullptr || line >= program_->Lines()) return {};
  std::string text;
  for (int column = from; column < std::min(to, program_->Columns()); ++column) {
    const Cell& cell = program_->At(line, column);
    if (cell.ch == kWideTail) continue;
    text::AppendUtf8(text, cell.ch);
    if (cell.mark != 0) text::AppendUtf8(text, cell.mark);
  }
  return CutTrailingBlanks(std::move(text));
}

std::optional<Rect> Desktop::SelectionOnScreen() const {
  const Placement* p = wm_.Find(selection_.id);
  if (p == nullptr || p->minimised) return std::nullopt;
  const Rect client = LayoutOf(*p).client;
  const Selection& s = selection_;
  const int top = std::max(std::min(s.anchorLine, s.line) - p->view.top, 0);
  const int bottom = std::min(std::max(s.anchorLine, s.line) - p->view.top, client.height - 1);
  const int left = std::max(std::min(s.anchorColumn, s.column) - p->view.left, 0);
  const int right = std::min(std::max(s.anchorColumn, s.column) - p->view.left, client.width - 1);
  if (top > bottom || left > right) return std::nullopt;
  return Rect{client.x + left, client.y + top, right - left + 1, bottom - top + 1};
}

void Desktop::StartMark(WindowId id) {
  const Placement* p = wm_.Find(id);
  if (p == nullptr) return;
  // As a console window's Mark: from the top left of what the window shows.
  selection_ = Selection{id, p->view.top, p->view.left, p->view.top, p->view.left, true};
}

void Desktop::SelectAll(WindowId id) {
  if (!wm_.Has(id)) return;
  const Extent e = ExtentOf(id);
  selection_ = Selection{id, 0, 0, std::max(e.lines - 1, 0), std::max(e.columns - 1, 0), true};
}

bool Desktop::HandleMark(const Key& k) {
  Placement* p = wm_.Find(selection_.id);
  if (p == nullptr || IsPlain(k, KeyCode::Escape)) {
    selection_ = Selection{};
    return true;
  }
  if (IsEnter(k)) {
    Copy(selection_.id);
    return true;
  }
  const int page = PageOf(selection_.id);
  int dy = 0, dx = 0;
  switch (k.code) {
    case KeyCode::Up:
      dy = -1;
      break;
    case KeyCode::Down:
      dy = 1;
      break;
    case KeyCode::Left:
      dx = -1;
      break;
    case KeyCode::Right:
      dx = 1;
      break;
    case KeyCode::PageUp:
      dy = -page;
      break;
    case KeyCode::PageDown:
      dy = page;
      break;
    default:
      beep_ = true;  // Mark mode takes only its own keys, as a console window's does
      return true;
  }
  const Extent e = ExtentOf(selection_.id);
  Selection& s = selection_;
  s.line = std::clamp(s.line + dy, 0, std::max(e.lines - 1, 0));
  s.column = std::clamp(s.column + dx, 0, std::max(e.columns - 1, 0));
  if (!k.mods.shift) {
    s.anchorLine = s.line;
    s.anchorColumn = s.column;
  }
  p->view = terminal::Follow(p->view, s.line, s.column, LayoutOf(*p).client, e.lines, e.columns);
  return true;
}

void Desktop::Copy(WindowId id) {
  if (selection_.id != id) {
    beep_ = true;  // nothing of this window is selected
    return;
  }
  const Selection& s = selection_;
  const int left = std::min(s.anchorColumn, s.column);
  const int right = std::max(s.anchorColumn, s.column) + 1;
  std::string text;
  for (int line = std::min(s.anchorLine, s.line); line <= std::max(s.anchorLine, s.line); ++line) {
    if (line != std::min(s.anchorLine, s.line)) text += '\n';
    text += TextOf(id, line, left, right);
  }
  // A whole buffer selected ends in blank lines: they are nobody's text.
  text.erase(text.find_last_not_of('\n') + 1);
  clipboard_ = text;
  copied_ = std::move(text);
  selection_ = Selection{};
}

void Desktop::Paste(WindowId id) {
  if (clipboard_.empty()) {
    beep_ = true;
    return;
  }
  if (DesktopConsole* c = consoles_.Console(id); c != nullptr && c->Running()) {
    c->Paste(clipboard_);
    Follow(id);
    return;
  }
  if (id != kProgram || Finished(kProgram)) {
    beep_ = true;
    return;
  }
  for (size_t at = 0; at < clipboard_.size();) {
    const text::Decoded d = text::DecodeOne(std::string_view(clipboard_).substr(at));
    programKeys_.push_back(d.ch == U'\n' ? CodeKey(KeyCode::Enter) : CharKey(d.ch));
    at += d.length;
  }
}

}  // namespace machine::terminal
