// Command lines read as Windows reads them.
#include <gtest/gtest.h>

#include "machine/win32/process/command_line.h"

namespace machine::win32 {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitArguments, WindowsQuoteAndBackslashRules) {
  struct Case {
    std::string_view text;
    Strings args;
  } cases[] = {
      {"", {}},
      {"  a\tb   c  ", {"a", "b", "c"}},
      {R"("a b" c)", {"a b", "c"}},
      {R"(x"a b"y)", {"xa by"}},             // a quoted part inside an argument
      {R"("")", {""}},                       // an empty argument
      {R"(a\\b c\)", {R"(a\\b)", R"(c\)"}},  // backslashes not before a quote are literal
      {R"(a\"b)", {R"(a"b)"}},               // 2n+1 backslashes: n and a literal quote
      {R"(a\\"b c")", {R"(a\b c)"}},         // 2n backslashes: n, and the quote toggles
      {R"(a\\\"b)", {R"(a\"b)"}},
      {R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}},
      {R"("C:\dir\" next)", {R"(C:\dir" next)"}},  // the classic trap: \" is a literal quote
      {R"("a""b" c)", {R"(a"b c)"}},               // two quotes inside quotes: one, quoting ends...
      {R"("a"""b" c)", {R"(a"b)", "c"}},           // ...so a third quote quotes on
      {R"($(touch X) `y` ;|&)", {"$(touch", "X)", "`y`", ";|&"}},  // nothing is a shell's
  };
  for (const Case& c : cases) EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
}

TEST(ProgramReadings, QuotedNameOrEachBlankInTurn) {
  struct Case {
    std::string_view line;
    std::vector<std::pair<std::string, std::string>> readings;  // name, rest
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"touch a b", {{"touch", " a b"}, {"touch a", " b"}, {"touch a b", ""}}},
      {R"(  "C:\Program Files\x.exe" -q)", {{R"(C:\Program Files\x.exe)", " -q"}}},
      {R"("unclosed name)", {{"unclosed name", ""}}},
      {"C:\\My Tools\\run\targ",
       {{"C:\\My", " Tools\\run\targ"},
        {"C:\\My Tools\\run", "\targ"},
        {"C:\\My Tools\\run\targ", ""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> got;
    for (const ProgramToken& t : ProgramReadings(c.line)) got.emplace_back(t.name, t.rest);
    EXPECT_EQ(got, c.readings) << c.line;
  }
}

}  // namespace
}  // namespace machine::win32
