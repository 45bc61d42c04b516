#include "machine/terminal/desktop/dialog_input.h"

#include <utility>

namespace machine::terminal {

Dialog MakeDialog(std::string text, std::string caption, uint16_t style) {
  Dialog d{std::move(text), std::move(caption), ButtonsOf(style), 0};
  d.focus = d.set.defaultButton;
  return d;
}

std::optional<int16_t> AnswerDialog(Dialog& dialog, const InputEvent& in, int screenColumns,
                                    int screenRows) {
  const size_t count = dialog.set.buttons.size();
  if (const Mouse* m = std::get_if<Mouse>(&in)) {
    if (m->action != Mouse::Action::Press || m->button != 0) return std::nullopt;
    const int index =
        ButtonAt(LayOutDialog(dialog.text, dialog.caption, dialog.set, screenColumns, screenRows),
                 m->x, m->y);
    if (index < 0) return std::nullopt;
    return dialog.set.buttons[static_cast<size_t>(index)].id;
  }
  const Key& k = std::get<Key>(in);
  if (IsEnter(k) || IsPlainChar(k, U' ')) return dialog.set.buttons[dialog.focus].id;
  switch (k.code) {
    case KeyCode::Tab:
      dialog.focus = k.mods.shift ? (dialog.focus + count - 1) % count : (dialog.focus + 1) % count;
      return std::nullopt;
    case KeyCode::Right:
      dialog.focus = (dialog.focus + 1) % count;
      return std::nullopt;
    case KeyCode::Left:
      dialog.focus = (dialog.focus + count - 1) % count;
      return std::nullopt;
    case KeyCode::Escape:
      return dialog.set.escape;
    case KeyCode::Char:
      return k.mods.alt ? std::nullopt : AnswerFromKey(k.ch, dialog.set);
    default:
      return std::nullopt;
  }
}

}  // namespace machine::terminal
