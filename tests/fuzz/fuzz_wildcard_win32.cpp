// The Win32 wildcard matcher against a plain recursive reading of the same rules.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/hostfs/case_fold.h"
#include "machine/hostfs/wildcard_win32.h"

namespace {

// The rewritten pattern as codes: '*', '<' (to the last period), '>' (one character, none at a
// period or the end), '"' (a period, or nothing at the end), else a literal. A pattern whose last
// character is a period asks for no extension.
std::string Rewrite(std::string pattern) {
  const bool endsInPeriod = !pattern.empty() && pattern.back() == '.';
  while (!pattern.empty() && (pattern.back() == '.' || pattern.back() == ' ')) pattern.pop_back();
  pattern = machine::hostfs::FoldCase(pattern);
  std::string codes, literal;  // literal[i] != 0 marks a literal code
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i], next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    char code = c;
    bool isLiteral = false;
    if (c == '?') {
      code = '>';
    } else if (c == '*') {
      code = next == '.' ? '<' : '*';
    } else if (c == '.') {
      isLiteral = next != '*' && next != '?';
      code = isLiteral ? '.' : '"';
    } else {
      isLiteral = c != '<' && c != '>' && c != '"';
    }
    codes += code;
    literal += isLiteral ? 'L' : 'W';
  }
  for (size_t i = 0; i + 1 < codes.size(); ++i) {  // "<<" is "*<"
    if (codes[i] == '<' && codes[i + 1] == '<' && literal[i] == 'W' && literal[i + 1] == 'W') {
      codes[i] = '*';
    }
  }
  if (endsInPeriod && !codes.empty()) {  // no extension
    if (codes.back() == '*' && literal.back() == 'W') codes.back() = '<';
    codes += '"';
    literal += 'W';
  }
  return codes + '\0' + literal;
}

bool Match(const std::string& codes, const std::string& literal, size_t p, const std::string& name,
           size_t n, size_t lastPeriod, int& budget) {
  if (--budget < 0) return false;
  if (p == codes.size()) return n == name.size();
  const char code = codes[p];
  const bool end = n == name.size();
  if (literal[p] == 'L') {
    return !end && name[n] == code && Match(codes, literal, p + 1, name, n + 1, lastPeriod, budget);
  }
  switch (code) {
    case '*':
      return Match(codes, literal, p + 1, name, n, lastPeriod, budget) ||
             (!end && Match(codes, literal, p, name, n + 1, lastPeriod, budget));
    case '<':
      return Match(codes, literal, p + 1, name, n, lastPeriod, budget) ||
             (!end && !(name[n] == '.' && n == lastPeriod) &&
              Match(codes, literal, p, name, n + 1, lastPeriod, budget));
    case '>':
      if (end || name[n] == '.') return Match(codes, literal, p + 1, name, n, lastPeriod, budget);
      return Match(codes, literal, p + 1, name, n + 1, lastPeriod, budget);
    default:  // '"'
      if (end) return Match(codes, literal, p + 1, name, n, lastPeriod, budget);
      return name[n] == '.' && Match(codes, literal, p + 1, name, n + 1, lastPeriod, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\0');
  if (cut == std::string::npos) return 0;
  const std::string pattern = input.substr(0, cut), name = input.substr(cut + 1);
  if (name.find('\0') != std::string::npos) return 0;
  const std::string folded = machine::hostfs::FoldCase(name);
  const bool got = machine::hostfs::Win32Pattern(pattern).Matches(folded);

  const std::string rewritten = Rewrite(pattern);
  const size_t half = rewritten.find('\0');
  int budget = 200000;  // the reference is exponential; skip inputs it cannot finish
  const bool want = Match(rewritten.substr(0, half), rewritten.substr(half + 1), 0, folded, 0,
                          folded.rfind('.'), budget);
  if (budget >= 0 && got != want) std::abort();
  if (machine::hostfs::Win32Pattern("*").Matches(folded) != true) std::abort();
  if (machine::hostfs::Win32Pattern("*.*").Matches(folded) != true) std::abort();
  return 0;
}
