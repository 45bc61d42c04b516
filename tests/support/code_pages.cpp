#include "tests/support/code_pages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace test_support {

const machine::text::CodePage& CodePageNamed(std::string_view name) {
  static std::map<std::string, machine::text::CodePage, std::less<>> pages;
  if (const auto found = pages.find(name); found != pages.end()) return found->second;
  std::string error;
  std::optional<machine::text::CodePage> page = machine::text::CodePage::Named(name, error);
  if (!page) {
    ADD_FAILURE() << error;
    return machine::text::CodePage::Utf8();
  }
  return pages.emplace(std::string(name), std::move(*page)).first->second;
}

}  // namespace test_support
