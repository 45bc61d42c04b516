// Chooses the front end the launcher asked for (--ui=auto|window|plain, --answer=ask|yes|no).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/terminal/front_end.h"
#include "machine/terminal/message_box.h"

namespace machine::terminal {

enum class UiChoice { Auto, Window, Plain };

std::optional<UiChoice> ParseUiChoice(std::string_view text);  // "auto", "window", "plain"
std::optional<Answers> ParseAnswers(std::string_view text);    // "ask", "yes", "no"

// Auto is the full-screen window when standard input and output are both terminals and the
// terminal's type is known, the plain front end otherwise. When the window is asked for and
// cannot be had, gives nullptr and says why in `error`.
std::unique_ptr<FrontEnd> MakeFrontEnd(UiChoice choice, std::string* error);

}  // namespace machine::terminal
