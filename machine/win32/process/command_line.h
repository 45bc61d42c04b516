// Command lines as Windows reads them: the program name at the front, as CreateProcess takes it,
// and the arguments after it, split by the rules of CommandLineToArgvW.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace machine::win32 {

// One way to read the front of a command line as the program: its name and the text after it.
struct ProgramToken {
  std::string name;
  std::string_view rest;
};

// The readings to try in order. A quoted name is the text up to the closing quote, and is the
// only reading. An unquoted name ends at a blank; when it names no program, CreateProcess takes
// the name to run on to the next blank, and so on to the end of the line, so that an unquoted
// "C:\Program Files\x" is found too. Leading blanks are skipped; a blank line has no reading.
std::vector<ProgramToken> ProgramReadings(std::string_view commandLine);

// The arguments in `text` (the command line after its program name). Blanks (space, tab) end an
// argument outside quotes; a quote toggles quoting and is dropped; inside quotes, two quotes give
// one literal quote and end the quoting; 2n backslashes before a quote give n backslashes and the
// quote acts as above, 2n + 1 give n backslashes and a literal quote; other backslashes are
// literal.
std::vector<std::string> SplitArguments(std::string_view text);

}  // namespace machine::win32
