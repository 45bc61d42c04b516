#include "machine/terminal/curses/key_decoder.h"

#include <array>
#include <charconv>
#include <vector>

#include "machine/text/utf8.h"

namespace machine::terminal {

namespace {

constexpr char kEsc = '\033';
// Longer than any key or report a terminal sends: past it a sequence is taken as garbage.
constexpr size_t kMaxSequence = 32;

// xterm's modifier parameter: 1 + shift 1, alt 2, ctrl 4 (meta 8 counts as alt).
Modifiers ModifiersOf(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 10) != 0, (bits & 4) != 0};
}

Modifiers With(Modifiers mods, bool alt) {
  mods.alt = mods.alt || alt;
  return mods;
}

// A single byte's key: the control characters that have keys of their own, else the character.
Key KeyOfCharacter(char32_t ch, bool alt) {
  const Modifiers mods{false, alt, false};
  switch (ch) {
    case U'\r':
      return CodeKey(KeyCode::Enter, mods);
    case U'\t':
      return CodeKey(KeyCode::Tab, mods);
    case 0x7F:
      return CodeKey(KeyCode::Backspace, mods);
    case 0x1B:
      return CodeKey(KeyCode::Escape, mods);
    default:
      return CharKey(ch, mods);
  }
}

// The "CSI n ~" keys of the VT220, xterm, screen, tmux, rxvt and the Linux console. rxvt sends
// Shift+F1..F10 as F11..F20, so 25 and above are Shift+F3 and on.
std::optional<Key> TildeKey(int n, Modifiers mods) {
  switch (n) {
    case 1:
    case 7:
      return CodeKey(KeyCode::Home, mods);
    case 2:
      return CodeKey(KeyCode::Insert, mods);
    case 3:
      return CodeKey(KeyCode::Delete, mods);
    case 4:
    case 8:
      return CodeKey(KeyCode::End, mods);
    case 5:
      return CodeKey(KeyCode::PageUp, mods);
    case 6:
      return CodeKey(KeyCode::PageDown, mods);
    default:
      break;
  }
  struct Function {
    int code, number;
    bool shift;
  };
  static constexpr std::array<Function, 20> kFunctions{{
      {11, 1, false},  {12, 2, false},  {13, 3, false}, {14, 4, false}, {15, 5, false},
      {17, 6, false},  {18, 7, false},  {19, 8, false}, {20, 9, false}, {21, 10, false},
      {23, 11, false}, {24, 12, false}, {25, 3, true},  {26, 4, true},  {28, 5, true},
      {29, 6, true},   {31, 7, true},   {32, 8, true},  {33, 9, true},  {34, 10, true},
  }};
  for (const Function& f : kFunctions) {
    if (f.code != n) continue;
    mods.shift = mods.shift || f.shift;
    return FunctionKey(f.number, mods);
  }
  return std::nullopt;
}

// The final letters shared by CSI and SS3: cursor keys, Home and End, F1..F4.
std::optional<Key> LetterKey(char final, Modifiers mods) {
  switch (final) {
    case 'A':
      return CodeKey(KeyCode::Up, mods);
    case 'B':
      return CodeKey(KeyCode::Down, mods);
    case 'C':
      return CodeKey(KeyCode::Right, mods);
    case 'D':
      return CodeKey(KeyCode::Left, mods);
    case 'H':
      return CodeKey(KeyCode::Home, mods);
    case 'F':
      return CodeKey(KeyCode::End, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return FunctionKey(final - 'P' + 1, mods);
    default:
      return std::nullopt;
  }
}

// rxvt's Shift (lower case after CSI) and Ctrl (lower case after SS3) cursor keys.
std::optional<Key> RxvtArrow(char final, Modifiers mods) {
  if (final < 'a' || final > 'd') return std::nullopt;
  return LetterKey(static_cast<char>(final - 'a' + 'A'), mods);
}

std::vector<int> Parameters(std::string_view text) {
  std::vector<int> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    int value = 0;
    std::from_chars(text.data() + start, text.data() + end, value);
    out.push_back(value);
    start = end + 1;
  }
  return out;
}

// The button byte of a mouse report: the low two bits the button (3: released, in X10), 4
// shift, 8 alt, 16 ctrl, 32 motion, 64 the wheel.
std::optional<Mouse> MouseOf(int b, int x, int y, bool release) {
  Mouse m;
  m.x = x;
  m.y = y;
  m.mods = Modifiers{(b & 4) != 0, (b & 8) != 0, (b & 16) != 0};
  m.button = b & 3;
  if (b & 64) {
    if (m.button > 1) return std::nullopt;  // sideways wheel
    m.action = m.button == 0 ? Mouse::Action::WheelUp : Mouse::Action::WheelDown;
    m.button = 0;
  } else if (b & 32) {
    m.action = Mouse::Action::Motion;
  } else if (release || m.button == 3) {
    m.action = Mouse::Action::Release;
    if (m.button == 3) m.button = 0;
  } else {
    m.action = Mouse::Action::Press;
  }
  if (m.x < 0 || m.y < 0) return std::nullopt;
  return m;
}

}  // namespace

std::optional<InputEvent> KeyDecoder::Next() {
  while (!bytes_.empty()) {
    const Parsed p = ParseAt(0);
    if (p.status == Status::Incomplete) {
      if (!expired_) return std::nullopt;
      // Nothing more is coming: an Esc alone is the key, a character cut short is one U+FFFD,
      // an unfinished sequence goes.
      expired_ = false;
      std::optional<InputEvent> event;
      if (bytes_[0] == kEsc && bytes_.size() == 1) {
        event = CodeKey(KeyCode::Escape);
      } else if (bytes_[0] == kEsc && bytes_.size() == 2 &&
                 (bytes_[1] == '[' || bytes_[1] == 'O')) {
        event = CharKey(static_cast<unsigned char>(bytes_[1]), Modifiers{false, true, false});
      } else if (bytes_[0] == kEsc && bytes_.size() == 2 && bytes_[1] == kEsc) {
        event = CodeKey(KeyCode::Escape, Modifiers{false, true, false});
      } else if (bytes_[0] != kEsc) {
        event = CharKey(text::kReplacement);
      }
      bytes_.clear();
      if (event) return event;
      continue;
    }
    bytes_.erase(0, p.length);
    if (p.status == Status::Done) return p.event;
  }
  expired_ = false;
  return std::nullopt;
}

KeyDecoder::Parsed KeyDecoder::ParseAt(size_t at) const {
  if (bytes_[at] == kEsc) return ParseEscape(at);
  return ParseCharacter(at, false);
}

KeyDecoder::Parsed KeyDecoder::ParseCharacter(size_t at, bool alt) const {
  const auto lead = static_cast<unsigned char>(bytes_[at]);
  if (lead < 0x80) return Parsed{Status::Done, 1, KeyOfCharacter(lead, alt)};
  if (!utf8_) {
    Key k = CharKey(lead, Modifiers{false, alt, false});
    k.byte = true;
    return Parsed{Status::Done, 1, k};
  }
  bool complete = true;
  const text::Decoded d = text::DecodeOne(std::string_view(bytes_).substr(at), &complete);
  if (!complete) return Parsed{Status::Incomplete, 0, std::nullopt};
  return Parsed{Status::Done, d.length, CharKey(d.ch, Modifiers{false, alt, false})};
}

KeyDecoder::Parsed KeyDecoder::ParseEscape(size_t at) const {
  if (at + 1 >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
  const char next = bytes_[at + 1];
  if (next == '[') return ParseCsi(at + 2, false);
  if (next == 'O') return ParseSs3(at + 2, false);
  if (next == kEsc) {
    // Alt with a key that is itself a sequence (rxvt's Alt+arrows), or Alt+Esc.
    if (at + 2 >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
    const char third = bytes_[at + 2];
    if (third == '[') return ParseCsi(at + 3, true);
    if (third == 'O') return ParseSs3(at + 3, true);
    return Parsed{Status::Done, 2, CodeKey(KeyCode::Escape, Modifiers{false, true, false})};
  }
  Parsed p = ParseCharacter(at + 1, true);
  if (p.status == Status::Done) p.length += 1;
  return p;
}

KeyDecoder::Parsed KeyDecoder::ParseSs3(size_t at, bool alt) const {
  const size_t start = at - (alt ? 3 : 2);
  if (at >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
  Modifiers mods{false, alt, false};
  size_t i = at;
  if (bytes_[i] >= '2' && bytes_[i] <= '9') {  // old xterm: SS3 2 P is Shift+F1
    mods = With(ModifiersOf(bytes_[i] - '0'), alt);
    if (++i >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
  }
  const char final = bytes_[i];
  const size_t length = i + 1 - start;
  if (std::optional<Key> k = LetterKey(final, mods)) return Parsed{Status::Done, length, *k};
  if (final == 'M') return Parsed{Status::Done, length, CodeKey(KeyCode::Enter, mods)};
  if (std::optional<Key> k = RxvtArrow(final, Modifiers{mods.shift, mods.alt, true}))
    return Parsed{Status::Done, length, *k};
  // The application keypad's characters: * + , - . / 0..9 and =.
  if (final >= 'j' && final <= 'y') {
    return Parsed{Status::Done, length, CharKey(static_cast<char32_t>(final - 'j' + '*'), mods)};
  }
  if (final == 'X') return Parsed{Status::Done, length, CharKey(U'=', mods)};
  return Parsed{Status::Dropped, length, std::nullopt};
}

KeyDecoder::Parsed KeyDecoder::ParseX10Mouse(size_t at) const {
  // CSI M and three bytes: button, column and row, each plus 32 (cells counted from 1).
  const size_t start = at - 3;
  if (at + 3 > bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
  const auto b = static_cast<unsigned char>(bytes_[at]);
  const auto x = static_cast<unsigned char>(bytes_[at + 1]);
  const auto y = static_cast<unsigned char>(bytes_[at + 2]);
  const size_t length = at + 3 - start;
  const std::optional<Mouse> m = MouseOf(b - 32, x - 33, y - 33, false);
  if (!m) return Parsed{Status::Dropped, length, std::nullopt};
  return Parsed{Status::Done, length, *m};
}

KeyDecoder::Parsed KeyDecoder::ParseCsi(size_t at, bool alt) const {
  const size_t start = at - (alt ? 3 : 2);
  if (at >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
  // The Linux console's F1..F5: CSI [ A..E.
  if (bytes_[at] == '[') {
    if (at + 1 >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
    const char f = bytes_[at + 1];
    const size_t length = at + 2 - start;
    if (f >= 'A' && f <= 'E')
      return Parsed{Status::Done, length, FunctionKey(f - 'A' + 1, Modifiers{false, alt, false})};
    return Parsed{Status::Dropped, length, std::nullopt};
  }
  if (bytes_[at] == 'M' && !alt) return ParseX10Mouse(at + 1);
  const bool sgrMouse = bytes_[at] == '<';
  size_t i = sgrMouse ? at + 1 : at;
  const size_t paramsStart = i;
  while (i < bytes_.size() && bytes_[i] >= 0x30 && bytes_[i] <= 0x3F) ++i;
  const size_t paramsEnd = i;
  while (i < bytes_.size() && bytes_[i] >= 0x20 && bytes_[i] <= 0x2F && bytes_[i] != '$') ++i;
  if (i - start > kMaxSequence) return Parsed{Status::Dropped, i - start, std::nullopt};
  if (i >= bytes_.size()) return Parsed{Status::Incomplete, 0, std::nullopt};
  const char final = bytes_[i];
  if (final != '$' && (final < 0x40 || final > 0x7E)) {
    return Parsed{Status::Dropped, i - start,
                  std::nullopt};  // not a sequence after all: the byte stays
  }
  const size_t length = i + 1 - start;
  const bool intermediates = i != paramsEnd;
  const std::string_view text =
      std::string_view(bytes_).substr(paramsStart, paramsEnd - paramsStart);
  const std::vector<int> params = Parameters(text);
  if (sgrMouse) {
    if ((final != 'M' && final != 'm') || params.size() != 3 || intermediates)
      return Parsed{Status::Dropped, length, std::nullopt};
    const std::optional<Mouse> m = MouseOf(params[0], params[1] - 1, params[2] - 1, final == 'm');
    if (!m) return Parsed{Status::Dropped, length, std::nullopt};
    return Parsed{Status::Done, length, *m};
  }
  if (intermediates || (!text.empty() && (text[0] < '0' || text[0] > '9'))) {
    return Parsed{Status::Dropped, length, std::nullopt};  // private or intermediate forms: no key
  }
  const int first = params.empty() ? 0 : params[0];
  Modifiers mods = With(ModifiersOf(params.size() > 1 ? params[1] : 1), alt);
  std::optional<Key> key;
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@':
      // rxvt marks Shift with $, Ctrl with ^ and both with @.
      mods.shift = mods.shift || final == '$' || final == '@';
      mods.ctrl = mods.ctrl || final == '^' || final == '@';
      key = TildeKey(first, mods);
      break;
    case 'Z':
      key = CodeKey(KeyCode::Tab, Modifiers{true, mods.alt, mods.ctrl});
      break;
    case 'u':  // CSI code ; modifiers u: a key by its code point
      if (first > 0 && first <= 0x10FFFF) key = KeyOfCharacter(static_cast<char32_t>(first), false);
      if (key) key->mods = With(mods, key->mods.alt);
      break;
    default:
      key = LetterKey(final, mods);
      if (!key && params.size() <= 1) key = RxvtArrow(final, Modifiers{true, mods.alt, false});
      break;
  }
  if (!key) return Parsed{Status::Dropped, length, std::nullopt};
  return Parsed{Status::Done, length, *key};
}

}  // namespace machine::terminal
