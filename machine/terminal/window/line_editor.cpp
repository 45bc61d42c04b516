#include "machine/terminal/window/line_editor.h"

#include "machine/terminal/window/utf8.h"

namespace machine::terminal {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

}  // namespace

std::optional<size_t> TypedRoom(const text::CodePage& page, char32_t ch) {
  if (!page.AnsiHolds(ch)) return std::nullopt;
  std::string bytes;
  AppendUtf8(bytes, ch);
  return page.ToAnsi(bytes).size();
}

std::string TypeableLine(const text::CodePage& page, std::string_view line, size_t room) {
  std::string out;
  size_t used = 0;
  while (!line.empty()) {
    const Decoded d = DecodeOne(line);
    const std::string_view bytes = line.substr(0, d.length);
    line.remove_prefix(d.length);
    // A stray byte is the one ANSI byte it maps to; a character the page lacks is dropped.
    const std::optional<size_t> size = d.valid ? TypedRoom(page, d.ch) : page.ToAnsi(bytes).size();
    if (!size) continue;
    if (used + *size > room) break;
    used += *size;
    out += bytes;
  }
  return out;
}

size_t LineEditor::RoomOf(std::string_view bytes) const {
  return screen_.TypingPage().ToAnsi(bytes).size();
}

LineEditor::LineEditor(ScreenModel& screen, LineHistory& history, size_t maxBytes)
    : screen_(screen),
      history_(history),
      maxBytes_(maxBytes),
      begin_(screen.Cursor()),
      shownEnd_(begin_),
      recalled_(history.Size()) {}

bool LineEditor::Type(char32_t ch) {
  if (IsControl(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  const std::optional<size_t> room = TypedRoom(screen_.TypingPage(), ch);
  if (!room) return false;
  std::string bytes;
  AppendUtf8(bytes, ch);
  if (CellWidth(ch) != 0) return Insert(std::move(bytes));
  // A mark joins the character before the cursor; at the line's start that is the prompt's,
  // which the line could not take it back from.
  if (cursor_ == 0 || bytes_ + *room > maxBytes_) return false;
  pieces_[cursor_ - 1].bytes += bytes;
  bytes_ += *room;
  Redraw(cursor_ - 1);
  return true;
}

bool LineEditor::TypeByte(char byte) {
  return Insert(std::string(1, byte));
}

bool LineEditor::Insert(std::string bytes) {
  const size_t room = RoomOf(bytes);
  if (bytes_ + room > maxBytes_) return false;
  bytes_ += room;
  pieces_.insert(pieces_.begin() + static_cast<ptrdiff_t>(cursor_),
                 Piece{std::move(bytes), {}, {}});
  ++cursor_;
  Redraw(cursor_ - 1);
  return true;
}

void LineEditor::Backspace() {
  if (cursor_ == 0) return;
  --cursor_;
  Remove(cursor_);
}

void LineEditor::Delete() {
  if (cursor_ < pieces_.size()) Remove(cursor_);
}

void LineEditor::Remove(size_t index) {
  bytes_ -= RoomOf(pieces_[index].bytes);
  pieces_.erase(pieces_.begin() + static_cast<ptrdiff_t>(index));
  Redraw(index);
}

void LineEditor::Left() {
  if (cursor_ > 0) --cursor_;
  PlaceCursor();
}

void LineEditor::Right() {
  if (cursor_ < pieces_.size()) ++cursor_;
  PlaceCursor();
}

void LineEditor::Home() {
  cursor_ = 0;
  PlaceCursor();
}

void LineEditor::End() {
  cursor_ = pieces_.size();
  PlaceCursor();
}

void LineEditor::Older() {
  if (recalled_ > 0) Show(history_.At(--recalled_));
}

void LineEditor::Newer() {
  if (recalled_ >= history_.Size()) return;
  ++recalled_;
  Show(recalled_ < history_.Size() ? history_.At(recalled_) : std::string_view());
}

void LineEditor::Show(std::string_view line) {
  pieces_.clear();
  bytes_ = 0;
  while (!line.empty()) {
    const Decoded d = DecodeOne(line);
    const std::string_view unit = line.substr(0, d.length);
    const size_t room = RoomOf(unit);
    if (bytes_ + room > maxBytes_) break;
    if (d.valid && CellWidth(d.ch) == 0 && !pieces_.empty()) {
      pieces_.back().bytes += unit;
    } else {
      pieces_.push_back(Piece{std::string(unit), {}, {}});
    }
    bytes_ += room;
    line.remove_prefix(d.length);
  }
  cursor_ = pieces_.size();
  Redraw(0);
}

void LineEditor::Redraw(size_t from) {
  screen_.MoveCursorTo(shownEnd_);
  screen_.EraseBackTo(StartOf(from));
  for (size_t i = from; i < pieces_.size(); ++i) {
    // A byte of a locale that is not UTF-8 shows as the screen shows any ill-formed part, at
    // once, rather than waiting for a later piece to complete it.
    bool complete;
    const Decoded d = DecodeOne(pieces_[i].bytes, &complete);
    screen_.Write(d.valid && complete ? std::string_view(pieces_[i].bytes) : kReplacementUtf8);
    pieces_[i].at = screen_.LastCell();
    pieces_[i].end = screen_.Cursor();
  }
  shownEnd_ = StartOf(pieces_.size());
  PlaceCursor();
}

void LineEditor::PlaceCursor() {
  screen_.MoveCursorTo(cursor_ < pieces_.size() ? pieces_[cursor_].at : shownEnd_);
}

std::string LineEditor::Text() const {
  std::string text;
  for (const Piece& p : pieces_) text += p.bytes;
  return text;
}

std::string LineEditor::Finish() {
  std::string line = Text();
  screen_.MoveCursorTo(shownEnd_);
  screen_.Write("\r");
  history_.Add(line);
  pieces_.clear();
  cursor_ = bytes_ = 0;
  begin_ = shownEnd_ = screen_.Cursor();
  recalled_ = history_.Size();
  return line;
}

}  // namespace machine::terminal
