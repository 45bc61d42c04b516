// A front end that plays a script instead of a user: each line read is the script's next line,
// each message box is answered by its next choice, and programs started from it are recorded,
// never run. What the program writes is kept. The screen model is kept too, with the echo of
// each line, as the full-screen front end keeps it, so that a session reaches it as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/terminal/window/front_end.h"
#include "tests/support/recording_consoles.h"

namespace test_support {

class ScriptedFrontEnd final : public machine::terminal::FrontEnd {
 public:
  // How the script ends once its lines are used up: end of input (an empty line, as the plain
  // front end reads at the end of its standard input), Ctrl+C or the window closed.
  enum class AtEnd { EndOfInput, Interrupt, Close };

  struct Script {
    std::vector<std::string> lines;
    // A choice picks the box's button at that index, modulo the number of buttons; once the
    // choices are used up, a box gets the answer of one no one can be asked.
    std::vector<uint8_t> choices;
    AtEnd atEnd = AtEnd::EndOfInput;
  };

  explicit ScriptedFrontEnd(Script script) : script_(std::move(script)) {}

  void Attach(machine::terminal::ScreenModel& screen, machine::terminal::EndWatch& ends) override;
  void Open(const machine::terminal::WindowSettings&) override {}
  void Wrote(std::string_view bytes) override { written += bytes; }
  std::optional<std::string> ReadLine(size_t maxBytes) override;
  std::optional<int16_t> AskMessageBox(std::string_view text, std::string_view caption,
                                       uint16_t style) override;
  void ShowScriptedAnswer(std::string_view, std::string_view, uint16_t, int16_t) override {}
  void WaitUntilClosed() override {}
  void Destroy() override {}
  machine::win32::ConsoleHost* Consoles() override { return &consoles; }

  // The script's lines the program has read so far.
  size_t LinesRead() const { return nextLine_; }

  std::string written;
  size_t questions = 0;
  RecordingConsoles consoles;

 private:
  Script script_;
  size_t nextLine_ = 0, nextChoice_ = 0;
  machine::terminal::ScreenModel* screen_ = nullptr;
  machine::terminal::EndWatch* ends_ = nullptr;
};

}  // namespace test_support
