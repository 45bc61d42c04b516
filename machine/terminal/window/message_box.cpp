#include "machine/terminal/window/message_box.h"

#include <cctype>

#include "platform/user16.h"

namespace machine::terminal {
namespace {

// The button ids USER has beyond those the program names.
constexpr int16_t IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5;

constexpr Button kOk{platform::IDOK, "OK"}, kCancel{IDCANCEL, "Cancel"}, kAbort{IDABORT, "Abort"},
    kRetry{IDRETRY, "Retry"}, kIgnore{IDIGNORE, "Ignore"}, kYes{platform::IDYES, "Yes"},
    kNo{platform::IDNO, "No"};

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool Has(const ButtonSet& set, int16_t id) {
  for (const Button& b : set.buttons)
    if (b.id == id) return true;
  return false;
}

}  // namespace

ButtonSet ButtonsOf(uint16_t style) {
  ButtonSet set;
  switch (style & 0x0F) {
    case 1:
      set = {{kOk, kCancel}, 0, IDCANCEL};
      break;
    case 2:
      set = {{kAbort, kRetry, kIgnore}, 0, std::nullopt};
      break;
    case 3:
      set = {{kYes, kNo, kCancel}, 0, IDCANCEL};
      break;
    case 4:
      set = {{kYes, kNo}, 0, std::nullopt};
      break;
    case 5:
      set = {{kRetry, kCancel}, 0, IDCANCEL};
      break;
    default:
      set = {{kOk}, 0, platform::IDOK};
      break;
  }
  const size_t wanted = (style >> 8) & 0x0F;  // MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200
  if (wanted < set.buttons.size()) set.defaultButton = wanted;
  return set;
}

std::optional<int16_t> AnswerFromText(std::string_view text, const ButtonSet& set) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  for (const Button& b : set.buttons) {
    if (SameLetters(text, b.label) || SameLetters(text, b.label.substr(0, 1))) return b.id;
  }
  return std::nullopt;
}

std::optional<int16_t> AnswerFromKey(char32_t key, const ButtonSet& set) {
  if (key >= 0x80) return std::nullopt;
  const char letter = static_cast<char>(key);
  return AnswerFromText(std::string_view(&letter, 1), set);
}

int16_t NoAnswer(const ButtonSet& set) {
  if (Has(set, IDCANCEL)) return IDCANCEL;
  if (Has(set, platform::IDNO)) return platform::IDNO;
  if (Has(set, IDABORT)) return IDABORT;
  return set.buttons.back().id;
}

int16_t ScriptedAnswer(Answers answers, const ButtonSet& set) {
  if (answers == Answers::No) return NoAnswer(set);
  for (int16_t id : {platform::IDYES, platform::IDOK, IDRETRY})
    if (Has(set, id)) return id;
  return set.buttons.front().id;
}

}  // namespace machine::terminal
