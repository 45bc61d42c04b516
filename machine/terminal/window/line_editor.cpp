#include "machine/terminal/window/line_editor.h"

#include "machine/terminal/window/utf8.h"

namespace machine::terminal {

std::optional<size_t> TypedRoom(const text::CodePage& page, char32_t ch) {
  std::string bytes;
  AppendUtf8(bytes, ch);
  if (!page.AnsiHolds(ch)) return std::nullopt;
  return page.ToAnsi(bytes).size();
}

std::string TypeableLine(const text::CodePage& page, std::string_view line, size_t room) {
  std::string out;
  size_t used = 0;
  while (!line.empty()) {
    const text::Decoded d = text::DecodeOne(line);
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

bool LineEditor::Add(std::string_view bytes, size_t room, bool mark) {
  if (used_ + room > maxBytes_) return false;
  typed_.push_back(Typed{screen_.Cursor(), bytes.size(), room, mark});
  used_ += room;
  text_ += bytes;
  screen_.Write(bytes);
  return true;
}

bool LineEditor::Type(char32_t ch) {
  if (IsControl(ch) || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
  // A mark joins the cell before it; with nothing typed yet that is the prompt's, which
  // Backspace could not take it back from.
  const bool mark = CellWidth(ch) == 0;
  if (mark && typed_.empty()) return false;
  const std::optional<size_t> room = TypedRoom(screen_.TypingPage(), ch);
  if (!room) return false;
  std::string bytes;
  AppendUtf8(bytes, ch);
  return Add(bytes, *room, mark);
}

bool LineEditor::TypeByte(char byte) {
  return Add(std::string_view(&byte, 1), 1, false);
}

void LineEditor::Backspace() {
  while (!typed_.empty()) {
    const Typed last = typed_.back();
    typed_.pop_back();
    text_.resize(text_.size() - last.bytes);
    used_ -= last.room;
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
  used_ = 0;
  return line;
}

}  // namespace machine::terminal
