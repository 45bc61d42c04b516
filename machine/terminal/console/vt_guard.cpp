#include "machine/terminal/console/vt_guard.h"

#include <algorithm>

#include "machine/terminal/window/cell_width.h"

namespace machine::terminal {
namespace {

constexpr unsigned char kEsc = 0x1B, kBel = 0x07, kCan = 0x18, kSub = 0x1A, kDel = 0x7F;
// Enough of the text before a REP for its last character and a few marks on it.
constexpr size_t kLastTextBytes = 32;

bool IsText(unsigned char byte) {
  return (byte >= 0x20 && byte != kDel);
}
// C0 controls that a parser state acts on (executes or ignores) without leaving it.
bool IsStayingControl(unsigned char byte) {
  return byte < 0x20 && byte != kCan && byte != kSub && byte != kEsc;
}

// The last character of `text` with the marks on it; empty when there is none whole.
std::string_view LastCharacter(std::string_view text) {
  size_t start = text.size(), at = 0;
  bool whole = false;
  while (at < text.size()) {
    bool complete = true;
    const Decoded d = DecodeOne(text.substr(at), &complete);
    const bool mark = d.valid && complete && CellWidth(d.ch) == 0;
    if (!mark || start == text.size()) {
      start = at;
      whole = d.valid && complete && !mark;
    }
    at += d.length;
    if (!complete) whole = false;
  }
  return whole ? text.substr(start) : std::string_view();
}

}  // namespace

void VtGuard::Filter(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    if (state_ == State::Ground && IsText(static_cast<unsigned char>(bytes[i]))) {
      Ground(bytes, i, out);
    } else {
      Step(static_cast<unsigned char>(bytes[i++]), out);
    }
  }
}

void VtGuard::Ground(std::string_view bytes, size_t& i, std::string& out) {
  const size_t start = i;
  while (i < bytes.size() && IsText(static_cast<unsigned char>(bytes[i]))) ++i;
  const std::string_view run = bytes.substr(start, i - start);
  out.append(run);
  if (run.size() >= kLastTextBytes) {
    lastText_.assign(run.substr(run.size() - kLastTextBytes));
  } else {
    lastText_.append(run);
    if (lastText_.size() > kLastTextBytes) lastText_.erase(0, lastText_.size() - kLastTextBytes);
  }
}

void VtGuard::Enter(State state) {
  state_ = state;
  if (state == State::Escape || state == State::CsiEntry || state == State::DcsEntry ||
      state == State::OscString) {
    Clear();
  }
}

void VtGuard::Clear() {
  params_.clear();
  paramCount_ = 0;
  value_ = -1;
  private_ = 0;
  intermediates_.clear();
  string_.clear();
  bad_ = false;
}

void VtGuard::Step(unsigned char byte, std::string& out) {
  // Transitions from anywhere.
  if (byte == kCan || byte == kSub) {
    out.push_back(static_cast<char>(byte));
    lastText_.clear();
    state_ = State::Ground;
    return;
  }
  if (byte == kEsc) {
    if (state_ == State::OscString || state_ == State::DcsPassthrough) EndString(out);
    Enter(State::Escape);
    return;
  }
  if (byte >= 0x80 && state_ != State::OscString && state_ != State::DcsPassthrough &&
      state_ != State::IgnoredString) {
    // UTF-8 text inside a sequence: the sequence is broken, the text is text.
    if (state_ == State::DcsEntry || state_ == State::DcsParam ||
        state_ == State::DcsIntermediate || state_ == State::DcsIgnore) {
      state_ = State::DcsIgnore;
      return;
    }
    state_ = State::Ground;
    const char text = static_cast<char>(byte);
    size_t at = 0;
    Ground(std::string_view(&text, 1), at, out);
    return;
  }
  switch (state_) {
    case State::Ground:
      if (byte < 0x20) {
        out.push_back(static_cast<char>(byte));
        lastText_.clear();
      }
      return;  // DEL is ignored
    case State::Escape:
    case State::EscapeIntermediate:
      if (IsStayingControl(byte)) {
        out.push_back(static_cast<char>(byte));
        lastText_.clear();
      } else if (byte >= 0x20 && byte <= 0x2F) {
        Collect(byte);
        state_ = State::EscapeIntermediate;
      } else if (byte == kDel) {
      } else if (state_ == State::Escape && byte == '[') {
        Enter(State::CsiEntry);
      } else if (state_ == State::Escape && byte == ']') {
        Enter(State::OscString);
      } else if (state_ == State::Escape && byte == 'P') {
        Enter(State::DcsEntry);
      } else if (state_ == State::Escape && (byte == 'X' || byte == '^' || byte == '_')) {
        state_ = State::IgnoredString;
      } else {
        DispatchEscape(byte, out);
      }
      return;
    case State::CsiEntry:
    case State::CsiParam:
    case State::CsiIntermediate:
    case State::DcsEntry:
    case State::DcsParam:
    case State::DcsIntermediate: {
      const bool dcs = state_ == State::DcsEntry || state_ == State::DcsParam ||
                       state_ == State::DcsIntermediate;
      const bool intermediate =
          state_ == State::CsiIntermediate || state_ == State::DcsIntermediate;
      const bool entry = state_ == State::CsiEntry || state_ == State::DcsEntry;
      if (IsStayingControl(byte)) {
        if (!dcs) {
          out.push_back(static_cast<char>(byte));
          lastText_.clear();
        }
      } else if (byte == kDel) {
      } else if (byte <= 0x2F) {
        Collect(byte);
        state_ = dcs ? State::DcsIntermediate : State::CsiIntermediate;
      } else if (byte <= 0x3B && !intermediate) {
        Param(byte);
        state_ = dcs ? State::DcsParam : State::CsiParam;
      } else if (byte <= 0x3F && entry) {
        private_ = static_cast<char>(byte);
        state_ = dcs ? State::DcsParam : State::CsiParam;
      } else if (byte <= 0x3F) {
        state_ = dcs ? State::DcsIgnore : State::CsiIgnore;
      } else if (dcs) {
        string_.assign(1, static_cast<char>(byte));  // the final, then the data
        state_ = State::DcsPassthrough;
      } else {
        DispatchCsi(byte, out);
      }
      return;
    }
    case State::CsiIgnore:
      if (IsStayingControl(byte)) {
        out.push_back(static_cast<char>(byte));
        lastText_.clear();
      } else if (byte >= 0x40 && byte != kDel) {
        state_ = State::Ground;
      }
      return;
    case State::DcsPassthrough:
    case State::OscString:
      if (state_ == State::OscString && byte == kBel) {
        EndString(out);
        state_ = State::Ground;
      } else if (IsText(byte) || (state_ == State::DcsPassthrough && byte < 0x20)) {
        Put(byte);
      }
      return;
    case State::DcsIgnore:
    case State::IgnoredString:
      return;
  }
}

void VtGuard::Collect(unsigned char byte) {
  if (intermediates_.size() == kMaxIntermediates) {
    bad_ = true;
  } else {
    intermediates_.push_back(static_cast<char>(byte));
  }
}

void VtGuard::Param(unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    value_ = std::min<int32_t>(std::max(value_, 0) * 10 + (byte - '0'), kMaxParameterValue);
    return;
  }
  if (value_ >= 0) params_ += std::to_string(value_);
  value_ = -1;
  params_.push_back(static_cast<char>(byte));
  if (++paramCount_ >= kMaxParameters) bad_ = true;  // a 17th parameter follows
}

void VtGuard::AppendSequenceBody(std::string& out) const {
  if (private_ != 0) out.push_back(private_);
  out += params_;
  if (value_ >= 0) out += std::to_string(value_);
  out += intermediates_;
}

void VtGuard::DispatchEscape(unsigned char final, std::string& out) {
  state_ = State::Ground;
  lastText_.clear();
  // ST ends only strings, and each string passed on carries its own. libvterm takes a CSI's or
  // a string's introducer as one even after an intermediate (ESC ( [ b would be REP).
  const bool introducer =
      std::string_view("[]PX^_").find(static_cast<char>(final)) != std::string_view::npos;
  if (bad_ || (final == '\\' && intermediates_.empty()) || (introducer && !intermediates_.empty()))
    return;
  out.push_back(static_cast<char>(kEsc));
  out += intermediates_;
  out.push_back(static_cast<char>(final));
}

void VtGuard::DispatchCsi(unsigned char final, std::string& out) {
  state_ = State::Ground;
  if (bad_) {
    lastText_.clear();
    return;
  }
  if (final == 'b' && private_ == 0 && intermediates_.empty()) {
    Repeat(out);
    return;
  }
  lastText_.clear();
  out.push_back(static_cast<char>(kEsc));
  out.push_back('[');
  AppendSequenceBody(out);
  out.push_back(static_cast<char>(final));
}

void VtGuard::Repeat(std::string& out) {
  const std::string_view character = LastCharacter(lastText_);
  if (character.empty() || paramCount_ > 0) {
    lastText_.clear();
    return;
  }
  const int count = std::clamp<int>(value_, 1, std::max(columns_, 1));
  for (int n = 0; n < count; ++n) out.append(character);
  // A REP after a REP repeats the same character again.
  lastText_.assign(character);
}

void VtGuard::Put(unsigned char byte) {
  if (string_.size() >= kMaxStringBytes) {
    bad_ = true;
  } else {
    string_.push_back(static_cast<char>(byte));
  }
}

// The DCS requests libvterm answers (DECRQSS for SGR, DECSTBM, DECSLRM, DECSCUSR and DECSCA);
// it answers any other with a format that reads an argument it was not given.
bool VtGuard::KnownDcs() const {
  static constexpr std::string_view kRequests[] = {"qm", "qr", "qs", "q q", "q\"q"};
  return private_ == 0 && params_.empty() && value_ < 0 && intermediates_ == "$" &&
         std::find(std::begin(kRequests), std::end(kRequests), string_) != std::end(kRequests);
}

void VtGuard::EndString(std::string& out) {
  lastText_.clear();
  if (bad_ || (state_ == State::DcsPassthrough && !KnownDcs())) return;
  out.push_back(static_cast<char>(kEsc));
  out.push_back(state_ == State::OscString ? ']' : 'P');
  if (state_ == State::DcsPassthrough) AppendSequenceBody(out);
  out += string_;
  out.push_back(static_cast<char>(kEsc));
  out.push_back('\\');
}

}  // namespace machine::terminal
