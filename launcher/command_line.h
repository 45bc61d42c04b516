// The launcher's command line: the machine's settings, parsed with getopt_long before the task
// starts. The program itself reads none of them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/hostfs/drive_map.h"
#include "machine/profiles.h"
#include "machine/terminal/front_end_factory.h"
#include "machine/terminal/window/message_box.h"
#include "machine/text/code_page.h"

namespace launcher {

struct LaunchOptions {
  machine::System system = machine::kDefaultSystem;
  // The drives and shares as given, a later option for a letter or share replacing an earlier one.
  machine::hostfs::HostFsConfig drives;
  machine::terminal::UiChoice ui = machine::terminal::UiChoice::Auto;
  machine::terminal::Answers answers = machine::terminal::Answers::Ask;
  std::string traceFile;     // empty: no relay trace
  bool traceWindow = false;  // the relay trace in a window of its own, live
  // The machine's ANSI and OEM pages; none: the one Windows Setup picks for the host's locale.
  std::optional<machine::text::CodePage> codePage;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  LaunchOptions options;
  std::string error;  // for Error: what is wrong, one line without "reda: "
};

// `args` are the arguments after the program name. Long options take their value as
// `--opt=value` or `--opt value` and may be abbreviated to any unambiguous prefix; the last of a
// repeated option wins. A folder named by --drive or --share must exist. Arguments are taken in
// order: --help and --version win over everything after them, the first bad argument stops.
CommandLine ParseCommandLine(std::span<const std::string> args);

// The text of --help.
std::string UsageText();

// What follows a bad option's message on standard error.
inline constexpr std::string_view kTryHelp = "Try 'reda --help' for more information.";

}  // namespace launcher
