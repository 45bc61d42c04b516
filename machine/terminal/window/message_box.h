// What a message box offers and how an answer is given, shared by the full-screen dialog, the
// plain front end's question on standard error and the scripted answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace machine::terminal {

struct Button {
  int16_t id;              // IDOK, IDYES, ...
  std::string_view label;  // "Yes"; its first letter is the button's key
};

struct ButtonSet {
  std::vector<Button> buttons;
  size_t defaultButton;           // index of the button Enter chooses at first
  std::optional<int16_t> escape;  // the answer of Esc, when there is one
};

// The buttons of a message box style (MB_OK, MB_YESNO, ... with MB_DEFBUTTON2/3).
ButtonSet ButtonsOf(uint16_t style);

// A typed answer: a button's label or its first letter, in any case, blanks around it ignored.
std::optional<int16_t> AnswerFromText(std::string_view text, const ButtonSet& set);
// A button's key pressed in the dialog.
std::optional<int16_t> AnswerFromKey(char32_t key, const ButtonSet& set);

// The answer given when no one can be asked: Cancel, No or Abort where the box has one, else OK.
int16_t NoAnswer(const ButtonSet& set);

// The scripted answers of an unattended run.
enum class Answers { Ask, Yes, No };
// Yes means the box's affirmative button (Yes, OK, Retry), No its refusal (NoAnswer).
int16_t ScriptedAnswer(Answers answers, const ButtonSet& set);

}  // namespace machine::terminal
