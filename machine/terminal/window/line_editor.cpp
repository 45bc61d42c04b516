#include "machine/terminal/window/line_editor.h"

#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {

bool LineEditor::Type(char32_t ch) {
  if (IsControl(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  // A mark joins the cell before it; with nothing typed yet that is the prompt's, which
  // Backspace could not take it back from.
  const bool mark = CellWidth(ch) == 0;
  if (mark && typed_.empty()) return false;
  std::string bytes;
  AppendUtf8(bytes, ch);
  if (text_.size() + bytes.size() > maxBytes_) return false;
  typed_.push_back(Typed{screen_.Cursor(), bytes.size(), mark});
  text_ += bytes;
  screen_.Write(bytes);
  return true;
}

bool LineEditor::TypeByte(char byte) {
  if (text_.size() + 1 > maxBytes_) return false;
  typed_.push_back(Typed{screen_.Cursor(), 1, false});
  text_ += byte;
  screen_.Write(std::string_view(&byte, 1));
  return true;
}

void LineEditor::Backspace() {
  while (!typed_.empty()) {
    const Typed last = typed_.back();
    typed_.pop_back();
    text_.resize(text_.size() - last.bytes);
    if (!last.mark) {  // a mark always follows what it joins
      screen_.EraseBackTo(last.start);
      return;
    }
  }
}

std::string LineEditor::Finish() {
  screen_.Write("\r");
  typed_.clear();
  std::string line = std::move(text_);
  text_.clear();
  return line;
}

}  // namespace machine::terminal
