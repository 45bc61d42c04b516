// Answers every message box with `answer` and keeps each question asked, in order.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/kernel16/dialog_host.h"
#include "platform/user16.h"

namespace test_support {

class ScriptedDialogs final : public machine::kernel16::DialogHost {
 public:
  struct Question {
    std::string text, caption;
    uint16_t style;
    friend bool operator==(const Question&, const Question&) = default;
    friend void PrintTo(const Question& q, std::ostream* out) {
      *out << '{' << q.caption << " | " << q.text << " | " << q.style << '}';
    }
  };

  int16_t AskMessageBox(std::string_view text, std::string_view caption, uint16_t style) override {
    asked.push_back({std::string(text), std::string(caption), style});
    return answer;
  }

  int16_t answer = platform::IDYES;
  std::vector<Question> asked;
};

}  // namespace test_support
