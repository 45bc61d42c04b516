// The desktop's own input: a key or a mouse report, whatever terminal they came from. The curses
// room turns the host terminal's bytes into them; everything above it sees only these.
#pragma once

#include <cstdint>
#include <variant>

namespace machine::terminal {

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class KeyCode : uint8_t {
  Char,  // a character, control characters included (Ctrl+C is 3, Ctrl+H is 8)
  Enter,
  Tab,
  Backspace,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Function,  // F1..F12; Shift+F1 is F1 with shift, as xterm's F13 is
};

struct Key {
  KeyCode code = KeyCode::Char;
  char32_t ch = 0;   // Char: the character
  int function = 0;  // Function: 1..12
  Modifiers mods;
  bool byte = false;  // Char: a byte above 0x7F typed under a locale that is not UTF-8
  friend bool operator==(const Key&, const Key&) = default;
};

// A mouse report at a cell of the screen (0-based).
struct Mouse {
  enum class Action : uint8_t { Press, Release, Motion, WheelUp, WheelDown };
  Action action = Action::Press;
  int button = 0;  // 0 left, 1 middle, 2 right; for Motion the one held, 3 for none
  int x = 0, y = 0;
  Modifiers mods;
  friend bool operator==(const Mouse&, const Mouse&) = default;
};

using InputEvent = std::variant<Key, Mouse>;

inline Key CharKey(char32_t ch, Modifiers mods = {}) {
  return Key{KeyCode::Char, ch, 0, mods, false};
}
inline Key CodeKey(KeyCode code, Modifiers mods = {}) {
  return Key{code, 0, 0, mods, false};
}
inline Key FunctionKey(int n, Modifiers mods = {}) {
  return Key{KeyCode::Function, 0, n, mods, false};
}

inline constexpr char32_t kCtrlC = 3, kCtrlH = 8, kCtrlL = 12;

// Enter, or Ctrl+J, which ends a line as well.
inline bool IsEnter(const Key& k) {
  return k.code == KeyCode::Enter || (k.code == KeyCode::Char && k.ch == U'\n' && !k.mods.alt);
}
inline bool IsBackspace(const Key& k) {
  return k.code == KeyCode::Backspace || (k.code == KeyCode::Char && k.ch == kCtrlH);
}
inline bool IsPlain(const Key& k, KeyCode code) {
  return k.code == code && k.mods == Modifiers{};
}
inline bool IsPlainChar(const Key& k, char32_t ch) {
  return k.code == KeyCode::Char && k.ch == ch && !k.mods.alt && !k.byte;
}

}  // namespace machine::terminal
