#include "machine/terminal/window/screen_model.h"

#include <algorithm>

#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {

void ScreenModel::Create(int columns, int lines, std::string_view title) {
  columns_ = std::clamp(columns, 1, kMaxColumns);
  lines_ = std::clamp(lines, 1, kMaxLines);
  cells_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(lines_), Cell{});
  firstRow_ = row_ = column_ = 0;
  dropped_ = 0;
  hasLastCell_ = false;
  pending_.clear();
  title_ = caption_ = title;
  inactive_ = false;
  damage_.MarkAll();
}

void ScreenModel::Write(std::string_view bytes) {
  if (bytes.empty() || !Created()) return;
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(bytes);
    pending_.clear();
    bytes = joined;
  }
  while (!bytes.empty()) {
    bool complete;
    const Decoded d = DecodeOne(bytes, &complete);
    if (!complete) {
      pending_ = bytes;
      break;
    }
    bytes.remove_prefix(d.length);
    if (d.ch == U'\r') {
      NewLine();
      hasLastCell_ = false;
    } else if (d.ch != U'\n') {
      Put(d.ch);
    }
  }
}

void ScreenModel::Put(char32_t ch) {
  int width = DrawnWidth(ch);
  if (width == 0 && hasLastCell_) return AddMark(ch);
  if (width == 0) {
    Put(U' ');  // a mark with nothing before it on its line stands on a blank
    return AddMark(ch);
  }
  if (width > columns_) ch = kReplacement, width = 1;
  if (column_ + width > columns_) NewLine();  // a wide character never straddles two lines
  CellAt(row_, column_) = Cell{.ch = ch};
  if (width == 2) CellAt(row_, column_ + 1) = Cell{.ch = kWideTail};
  damage_.Mark(row_);
  lastCell_ = Cursor();
  hasLastCell_ = true;
  column_ += width;
  if (column_ == columns_) NewLine();
}

void ScreenModel::AddMark(char32_t mark) {
  if (lastCell_.line < dropped_) return;
  Cell& cell = CellAt(static_cast<int>(lastCell_.line - dropped_), lastCell_.column);
  if (cell.mark == 0) cell.mark = mark;
  damage_.Mark(static_cast<int>(lastCell_.line - dropped_));
}

void ScreenModel::NewLine() {
  column_ = 0;
  if (row_ + 1 < lines_) {
    ++row_;
  } else {
    firstRow_ = (firstRow_ + 1) % lines_;
    ++dropped_;
    std::fill_n(cells_.begin() + static_cast<ptrdiff_t>(Index(row_, 0)), columns_, Cell{});
    damage_.MarkAll();  // every line moved up a row
  }
}

std::string ScreenModel::RowText(int row) const {
  std::string text;
  size_t kept = 0;
  for (int c = 0; c < columns_; ++c) {
    const Cell& cell = At(row, c);
    if (cell.ch == kWideTail) continue;
    AppendUtf8(text, cell.ch);
    if (cell.mark != 0) AppendUtf8(text, cell.mark);
    if (cell.ch != U' ' || cell.mark != 0) kept = text.size();
  }
  text.resize(kept);
  return text;
}

void ScreenModel::EraseBackTo(CellPos from) {
  if (!Created()) return;
  if (from.line < dropped_) from = CellPos{dropped_, 0};
  const CellPos cursor = Cursor();
  if (from.line > cursor.line || (from.line == cursor.line && from.column >= cursor.column)) {
    return;
  }
  int row = static_cast<int>(from.line - dropped_), column = from.column;
  damage_.MarkRange(row, row_ + 1);
  while (row < row_ || (row == row_ && column < column_)) {
    CellAt(row, column) = Cell{};
    if (++column == columns_) column = 0, ++row;
  }
  row_ = static_cast<int>(from.line - dropped_);
  column_ = from.column;
  hasLastCell_ = false;
}

void ScreenModel::MoveCursorTo(CellPos to) {
  if (!Created()) return;
  const uint64_t last = dropped_ + static_cast<uint64_t>(lines_ - 1);
  if (to.line < dropped_) to = CellPos{dropped_, 0};
  if (to.line > last) to = CellPos{last, columns_ - 1};
  row_ = static_cast<int>(to.line - dropped_);
  column_ = std::clamp(to.column, 0, columns_ - 1);
  hasLastCell_ = false;
}

}  // namespace machine::terminal
