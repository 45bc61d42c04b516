#include "machine/environment/environment.h"

#include <algorithm>

extern char** environ;

namespace machine::environment {
namespace {

template <class It>
It FindIn(It begin, It end, std::string_view name) {
  const It exact = std::find_if(begin, end, [&](const Variable& v) { return v.name == name; });
  if (exact != end) return exact;
  return std::find_if(begin, end, [&](const Variable& v) { return NamesEqual(v.name, name); });
}

}  // namespace

Environment::Environment(std::vector<Variable> variables, const DosPathOf& dosPathOf)
    : variables_(std::move(variables)) {
  if (Get("TEMP") || Get("TMP")) return;
  const std::optional<std::string> tmpdir = Get("TMPDIR");
  const std::optional<std::string> dosTemp =
      dosPathOf(tmpdir && !tmpdir->empty() ? *tmpdir : "/tmp");
  if (!dosTemp) return;
  variables_.push_back({"TEMP", *dosTemp});
  variables_.push_back({"TMP", *dosTemp});
}

std::vector<Variable> Environment::HostVariables() {
  std::vector<Variable> out;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // A name never starts with "=" on the host; search from the second character all the same.
    const size_t eq = text.find('=', 1);
    if (eq == std::string_view::npos) continue;
    out.push_back({std::string(text.substr(0, eq)), std::string(text.substr(eq + 1))});
  }
  return out;
}

std::optional<std::string> Environment::Get(std::string_view name) const {
  const auto it = Find(name);
  if (it == variables_.end()) return std::nullopt;
  return it->value;
}

void Environment::Set(std::string_view name, std::optional<std::string_view> value) {
  const auto it = Find(name);
  if (!value) {
    if (it != variables_.end()) variables_.erase(it);
  } else if (it != variables_.end()) {
    it->value = std::string(*value);
  } else {
    variables_.push_back({std::string(name), std::string(*value)});
  }
}

std::vector<Variable>::iterator Environment::Find(std::string_view name) {
  return FindIn(variables_.begin(), variables_.end(), name);
}
std::vector<Variable>::const_iterator Environment::Find(std::string_view name) const {
  return FindIn(variables_.begin(), variables_.end(), name);
}

}  // namespace machine::environment
