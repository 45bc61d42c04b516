// Which front end --ui gets on which terminal, chosen in a child whose standard input and output
// are a pseudo-terminal of the given type.
#include "machine/terminal/front_end_factory.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/terminal/plain/plain_front_end.h"

namespace {

using namespace machine::terminal;

enum class Got { Plain, Window, None };

struct Choice {
  Got got;
  std::string error;
};

Choice ChooseOn(const char* term, UiChoice ui) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {Got::None, "no pty"};
  int report[2];
  EXPECT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    if (term != nullptr) setenv("TERM", term, 1);
    if (term == nullptr) unsetenv("TERM");
    std::string error;
    const std::unique_ptr<FrontEnd> frontEnd = MakeFrontEnd(ui, &error);
    if (write(report[1], error.data(), error.size()) < 0) _exit(9);
    _exit(!frontEnd ? 2 : dynamic_cast<PlainFrontEnd*>(frontEnd.get()) != nullptr ? 0 : 1);
  }
  close(slave);
  close(report[1]);
  std::string error;
  char buffer[256];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) error.append(buffer, n);
  close(report[0]);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  return {code == 0 ? Got::Plain : code == 1 ? Got::Window : Got::None, error};
}

TEST(FrontEndFactoryTest, AWindowOnlyWhereTheTerminalCanAddressTheCursor) {
  struct Case {
    const char* term;
    UiChoice ui;
    Got got;
    const char* errorHas;
  };
  for (const Case& c : std::vector<Case>{
           {"xterm", UiChoice::Auto, Got::Window, ""},
           {"xterm", UiChoice::Plain, Got::Plain, ""},
           {"dumb", UiChoice::Auto, Got::Plain, ""},
           {"dumb", UiChoice::Window, Got::None, "(TERM=dumb has no cup)"},
           {nullptr, UiChoice::Auto, Got::Plain, ""},
           {nullptr, UiChoice::Window, Got::None, "does not know this terminal's type"},
       }) {
    const Choice choice = ChooseOn(c.term, c.ui);
    const std::string what = std::string(c.term != nullptr ? c.term : "(no TERM)") + " " +
                             std::to_string(static_cast<int>(c.ui));
    EXPECT_EQ(choice.got, c.got) << what;
    if (*c.errorHas == 0) {
      EXPECT_EQ(choice.error, "") << what;
    } else {
      EXPECT_NE(choice.error.find(c.errorHas), std::string::npos) << what << ": " << choice.error;
    }
  }
}

}  // namespace
