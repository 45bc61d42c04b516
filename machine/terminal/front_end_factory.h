// Chooses the front end the launcher asked for (--ui=auto|window|plain, --answer=ask|yes|no).
#pragma once

#include <memory>
#include <string>

#include "machine/terminal/window/front_end.h"

namespace machine::terminal {

enum class UiChoice { Auto, Window, Plain };

// Auto is the full-screen window when standard input and output are both terminals whose type is
// known and which can address the cursor (terminfo's cup), the plain front end otherwise. When the
// window is asked for and cannot be had, gives nullptr and says why in `error`.
std::unique_ptr<FrontEnd> MakeFrontEnd(UiChoice choice, std::string* error);

}  // namespace machine::terminal
