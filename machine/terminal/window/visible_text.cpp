#include "machine/terminal/window/visible_text.h"

#include <utility>

#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {
namespace {

// Filters `bytes`; a sequence cut short at the end goes to `pending` when there is one, else it
// is shown as not UTF-8.
std::string Convert(std::string_view bytes, std::string* pending) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    bool complete;
    const Decoded d = DecodeOne(bytes, &complete);
    if (!complete && pending != nullptr) {
      *pending = bytes;
      break;
    }
    if (d.ch == U'\r' || d.ch == U'\n') {
      out.push_back(static_cast<char>(d.ch));
    } else if (d.ch < 0x20 || d.ch == 0x7F) {
      out.push_back('^');
      out.push_back(static_cast<char>(d.ch ^ 0x40));
    } else if (IsControl(d.ch) || d.ch == kReplacement) {  // a lone byte must not pass raw
      AppendUtf8(out, kReplacement);
    } else {
      out.append(bytes.substr(0, d.length));  // valid UTF-8, passed on byte for byte
    }
    bytes.remove_prefix(d.length);
  }
  return out;
}

}  // namespace

std::string VisibleText::Filter(std::string_view bytes) {
  if (pending_.empty()) return Convert(bytes, &pending_);
  const std::string joined = std::exchange(pending_, {}) + std::string(bytes);
  return Convert(joined, &pending_);
}

std::string MakeVisible(std::string_view bytes) {
  return Convert(bytes, nullptr);
}

}  // namespace machine::terminal
