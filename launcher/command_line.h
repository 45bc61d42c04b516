// The launcher's command line: the machine's settings, parsed before the task starts. The program
// itself reads none of them. Kept free of the machine, so the parser can be checked on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace demo {

enum class FrontEndChoice { Auto, Window, Plain };
enum class AnswerChoice { Ask, Yes, No };

struct DriveOption {
  char letter = 0;               // 'A'..'Z'
  std::string hostFolder;        // canonical host path; empty: the letter is removed
  std::optional<uint32_t> type;  // platform::DRIVE_*; unset: from the host
};

struct ShareOption {
  std::string server, share;  // \\SERVER\SHARE
  std::string hostFolder;     // canonical host path
};

struct LaunchOptions {
  std::string system;               // one of the names the parser was given; empty: the default
  std::vector<DriveOption> drives;  // in the order given
  std::vector<ShareOption> shares;
  bool autoDrives = true;
  FrontEndChoice ui = FrontEndChoice::Auto;
  std::string traceFile;  // empty: no relay trace
  AnswerChoice answer = AnswerChoice::Ask;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  LaunchOptions options;
  std::string error;  // for Error: what is wrong, one line without "reda: "
};

// A system the launcher can play, as --help lists it.
struct SystemChoice {
  std::string_view name;
  std::string_view description;
};

// `args` are the arguments after the program name. A folder named by --drive or --share must
// exist. --help and --version win over everything after them; the first bad argument stops.
CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::span<const SystemChoice> systems);

// The text of --help; `defaultSystem` is marked as the default.
std::string UsageText(std::span<const SystemChoice> systems, std::string_view defaultSystem);

// What follows a bad option's message on standard error.
inline constexpr std::string_view kTryHelp = "Try 'reda --help' for more information.";

}  // namespace demo
