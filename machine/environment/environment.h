// The machine's environment variables: the host's (or a test's), names compared without regard
// to case as Windows does, with TEMP and TMP supplied when the host has neither and a drive
// holds its temporary folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ascii_names.h"

namespace machine::environment {

struct Variable {
  std::string name;
  std::string value;
  friend bool operator==(const Variable&, const Variable&) = default;
};

// The DOS path ("C:\tmp") under which the machine's drives show an existing host folder; none
// when no drive holds it.
using DosPathOf = std::function<std::optional<std::string>(const std::string& hostPath)>;

class Environment {
 public:
  // `variables` in their order; TEMP and TMP are appended, both naming the DOS path of the host's
  // temporary folder ($TMPDIR among `variables`, else /tmp), when neither is set and the folder
  // has one: a host path never stands in for it.
  Environment(std::vector<Variable> variables, const DosPathOf& dosPathOf);

  // The host process's environment, in its order.
  static std::vector<Variable> HostVariables();

  // An exact-case match wins; else the first name equal without regard to case.
  std::optional<std::string> Get(std::string_view name) const;
  // Replaces the value of the variable Get would find (keeping its name's spelling), appends a
  // new one, or with no value removes it.
  void Set(std::string_view name, std::optional<std::string_view> value);
  const std::vector<Variable>& Variables() const { return variables_; }

 private:
  std::vector<Variable>::iterator Find(std::string_view name);
  std::vector<Variable>::const_iterator Find(std::string_view name) const;

  std::vector<Variable> variables_;
};

}  // namespace machine::environment
