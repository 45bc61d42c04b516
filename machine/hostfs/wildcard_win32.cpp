#include "machine/hostfs/wildcard_win32.h"

#include "machine/hostfs/case_fold.h"

namespace machine::hostfs {

Win32Pattern::Win32Pattern(std::string_view pattern) {
  // Only a pattern whose very last character is a period asks for no extension: "*." and
  // "* ." do, "*. " and "*.. " are plain "*".
  const bool endsInPeriod = !pattern.empty() && pattern.back() == '.';
  while (!pattern.empty() && (pattern.back() == '.' || pattern.back() == ' ')) {
    pattern.remove_suffix(1);
  }
  const std::string folded = FoldCase(pattern);
  for (size_t i = 0; i < folded.size(); ++i) {
    const char c = folded[i], next = i + 1 < folded.size() ? folded[i + 1] : '\0';
    switch (c) {
      case '?':
      case '>':
        program_.push_back({Op::DosQm, 0});
        break;
      case '<':
        program_.push_back({Op::DosStar, 0});
        break;
      case '"':
        program_.push_back({Op::DosDot, 0});
        break;
      case '*':
        program_.push_back({next == '.' ? Op::DosStar : Op::Star, 0});
        break;
      case '.':
        program_.push_back({next == '*' || next == '?' ? Op::DosDot : Op::Literal, '.'});
        break;
      default:
        program_.push_back({Op::Literal, c});
    }
  }
  // "<<" reads as "*<", as Windows lists it: every name.
  for (size_t i = 0; i + 1 < program_.size(); ++i) {
    if (program_[i].op == Op::DosStar && program_[i + 1].op == Op::DosStar) {
      program_[i].op = Op::Star;
    }
  }
  // "*." and "name?.": the dropped period still asks for no extension, a trailing '*' stopping
  // at the name's last period.
  if (endsInPeriod && !program_.empty()) {
    if (program_.back().op == Op::Star) program_.back().op = Op::DosStar;
    program_.push_back({Op::DosDot, 0});
  }
  for (const Step& step : program_) wild_ |= step.op != Op::Literal;
  matchAll_ = program_.size() == 1 && program_[0].op == Op::Star;
  if (program_.size() == 3 && program_[0].op == Op::DosStar && program_[1].op == Op::DosDot &&
      program_[2].op == Op::Star) {
    matchAll_ = true;  // "*.*"
  }
  states_.resize(program_.size() + 1);
  next_.resize(program_.size() + 1);
}

bool Win32Pattern::Matches(std::string_view name) const {
  if (matchAll_) return true;
  const size_t lastPeriod = name.rfind('.');
  const size_t m = program_.size();
  // The set of program positions reachable after the name's first p characters.
  std::vector<char>& states = states_;
  std::vector<char>& next = next_;
  std::fill(states.begin(), states.end(), 0);
  states[0] = 1;
  for (size_t p = 0;; ++p) {
    const bool atEnd = p == name.size();
    const char c = atEnd ? '\0' : name[p];
    // Steps that consume nothing, in program order so that one pass closes the set.
    for (size_t i = 0; i < m; ++i) {
      if (!states[i]) continue;
      const Op op = program_[i].op;
      const bool empty = op == Op::Star || op == Op::DosStar ||
                         (op == Op::DosQm && (atEnd || c == '.')) || (op == Op::DosDot && atEnd);
      if (empty) states[i + 1] = 1;
    }
    if (atEnd) return states[m] != 0;
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    for (size_t i = 0; i < m; ++i) {
      if (!states[i]) continue;
      const Step& step = program_[i];
      switch (step.op) {
        case Op::Star:
          next[i] = 1;
          break;
        case Op::DosStar:
          if (!(c == '.' && p == lastPeriod)) next[i] = 1;
          break;
        case Op::DosQm:
          if (c != '.') next[i + 1] = 1;
          break;
        case Op::DosDot:
          if (c == '.') next[i + 1] = 1;
          break;
        case Op::Literal:
          if (c == step.c) next[i + 1] = 1;
          break;
      }
    }
    for (const char s : next) any |= s != 0;
    if (!any) return false;
    states.swap(next);
  }
}

bool Win32Pattern::MatchesDotEntry() const {
  return Matches("") || Matches(".");
}

bool Win32Pattern::MatchesEntry(std::string_view foldedName, std::string_view shortName) const {
  return Matches(foldedName) || (!shortName.empty() && Matches(shortName));
}

}  // namespace machine::hostfs
