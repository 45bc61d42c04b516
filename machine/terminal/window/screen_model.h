// The window's text: a buffer of character cells with the cursor, the caption and the inactive
// state. Both front ends share it; the full-screen one draws it, the plain one keeps it so that
// the window's state is the same whichever front end runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/terminal/window/cell.h"
#include "machine/terminal/window/row_damage.h"
#include "machine/text/code_page.h"

namespace machine::terminal {

// A place in the buffer that stays valid while the buffer scrolls: `line` counts every line
// since the window was created, so lines dropped off the top keep their numbers.
struct CellPos {
  uint64_t line = 0;
  int column = 0;
  friend bool operator==(const CellPos&, const CellPos&) = default;
};

class ScreenModel final : public CellRows {
 public:
  // Far beyond the 120 x 250 the program asks for; keeps a wild setting from taking the host's
  // memory.
  static constexpr int kMaxColumns = 1000;
  static constexpr int kMaxLines = 4000;

  // Makes the blank buffer (sizes clamped to 1..kMax) and takes the title.
  void Create(int columns, int lines, std::string_view title);
  bool Created() const { return columns_ > 0; }
  int Columns() const override { return columns_; }
  int Lines() const override { return lines_; }

  // The program's output: a carriage return starts a new line, a line feed does nothing, every
  // other character (control characters included) takes its cells; the cursor wraps to the next
  // line as soon as the last column is filled. A UTF-8 sequence may arrive split over writes.
  void Write(std::string_view bytes);

  // Row 0 is the oldest line still in the buffer.
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  std::span<const Cell> Row(int row, std::vector<Cell>&) const override {
    return {cells_.data() + Index(row, 0), static_cast<size_t>(columns_)};
  }
  RowDamage& Damage() override { return damage_; }
  // The row as UTF-8, trailing blanks cut.
  std::string RowText(int row) const;
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  CellPos Cursor() const { return {dropped_ + static_cast<uint64_t>(row_), column_}; }
  uint64_t DroppedLines() const { return dropped_; }
  // Blanks everything from `from` up to the cursor and moves the cursor back to `from` (line
  // input's Backspace). A place already dropped off the top counts as the buffer's start.
  void EraseBackTo(CellPos from);
  // Line input's cursor keys: puts the cursor at `to`, kept inside the buffer.
  void MoveCursorTo(CellPos to);
  // Where the last character written was put (after a wrap it did not fit before); a mark
  // written after it joins that cell.
  CellPos LastCell() const { return lastCell_; }

  const std::string& Title() const { return title_; }
  bool Inactive() const { return inactive_; }
  void SetInactive() {
    inactive_ = true;
    caption_ = "(Inactive " + title_ + ")";
  }
  // The title, or "(Inactive <title>)" once the program has ended with the window open.
  const std::string& Caption() const { return caption_; }

  // The code page the program reads typed lines in: typing takes only the characters its ANSI
  // page holds, and counts the line's room in its bytes.
  void SetTypingPage(const text::CodePage& page) { typingPage_ = &page; }
  const text::CodePage& TypingPage() const { return *typingPage_; }

 private:
  size_t Index(int row, int column) const {
    return static_cast<size_t>((firstRow_ + row) % lines_) * static_cast<size_t>(columns_) +
           static_cast<size_t>(column);
  }
  Cell& CellAt(int row, int column) { return cells_[Index(row, column)]; }
  void Put(char32_t ch);
  void AddMark(char32_t mark);
  void NewLine();

  int columns_ = 0, lines_ = 0;
  std::vector<Cell> cells_;
  int firstRow_ = 0;  // where row 0 lies in `cells_`
  int row_ = 0, column_ = 0;
  uint64_t dropped_ = 0;
  CellPos lastCell_;  // the cell a combining mark joins
  bool hasLastCell_ = false;
  std::string pending_;  // the start of a UTF-8 sequence whose rest is still to come
  std::string title_;
  std::string caption_;
  bool inactive_ = false;
  RowDamage damage_;
  const text::CodePage* typingPage_ = &text::CodePage::Utf8();
};

}  // namespace machine::terminal
