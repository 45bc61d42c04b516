#include "machine/terminal/front_end_factory.h"

#include <unistd.h>

#include <cstdlib>

#include "machine/terminal/curses/curses_front_end.h"
#include "machine/terminal/plain/plain_front_end.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>  // last: it defines macros named like common words

namespace machine::terminal {
namespace {

// Why the window cannot run here, or empty when it can.
std::string WindowUnavailable() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    return "the full-screen window needs standard input and output to be a terminal";
  }
  int status = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) {
    return "the full-screen window does not know this terminal's type (TERM)";
  }
  // A terminal that cannot put the cursor anywhere (TERM=dumb) would show the window as a
  // stream of blanks.
  const char* cup = tigetstr("cup");
  const bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) {
    const char* type = std::getenv("TERM");
    return std::string("the full-screen window needs a terminal that can move its cursor (TERM=") +
           (type != nullptr ? type : "") + " has no cup)";
  }
  return {};
}

}  // namespace

std::unique_ptr<FrontEnd> MakeFrontEnd(UiChoice choice, std::string* error) {
  if (choice == UiChoice::Plain) return std::make_unique<PlainFrontEnd>();
  const std::string why = WindowUnavailable();
  if (why.empty()) return std::make_unique<CursesFrontEnd>();
  if (choice == UiChoice::Auto) return std::make_unique<PlainFrontEnd>();
  if (error != nullptr) *error = why;
  return nullptr;
}

}  // namespace machine::terminal
