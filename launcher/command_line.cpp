#include "demo/launch_options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/win32_records.h"

namespace demo {
namespace {

template <class T, size_t N>
std::optional<T> Lookup(const std::array<std::pair<std::string_view, T>, N>& table,
                        std::string_view word) {
  for (const auto& [name, value] : table)
    if (name == word) return value;
  return std::nullopt;
}

constexpr std::array<std::pair<std::string_view, uint32_t>, 5> kDriveTypes{{
    {"fixed", platform::DRIVE_FIXED},
    {"removable", platform::DRIVE_REMOVABLE},
    {"cdrom", platform::DRIVE_CDROM},
    {"network", platform::DRIVE_REMOTE},
    {"ram", platform::DRIVE_RAMDISK},
}};
constexpr std::array<std::pair<std::string_view, FrontEndChoice>, 3> kFrontEnds{{
    {"auto", FrontEndChoice::Auto},
    {"window", FrontEndChoice::Window},
    {"plain", FrontEndChoice::Plain},
}};
constexpr std::array<std::pair<std::string_view, AnswerChoice>, 3> kAnswers{{
    {"ask", AnswerChoice::Ask},
    {"yes", AnswerChoice::Yes},
    {"no", AnswerChoice::No},
}};

std::string Quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// The parse of one argument: nothing, or what is wrong with it.
using Problem = std::optional<std::string>;

// A host folder that exists, as its canonical path.
Problem ResolveFolder(std::string_view given, std::string_view option, std::string& out) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::canonical(std::string(given), error);
  if (error || !std::filesystem::is_directory(path, error)) {
    return std::string(option) + ": " + Quoted(given) + " is not a folder";
  }
  out = path.string();
  return std::nullopt;
}

// X=PATH[,TYPE] or X= (the letter removed).
Problem ParseDrive(std::string_view value, LaunchOptions& options) {
  constexpr std::string_view kOption = "--drive";
  if (value.size() < 2 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    return std::string(kOption) + ": " + Quoted(value) + " is not X=PATH[,TYPE]";
  }
  DriveOption drive;
  drive.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  std::string_view path = value.substr(2);
  if (path.empty()) {
    options.drives.push_back(drive);
    return std::nullopt;
  }
  // The type follows the last comma; a folder whose own name holds a comma is taken whole.
  if (const size_t comma = path.rfind(','); comma != std::string_view::npos) {
    const std::string_view word = path.substr(comma + 1);
    std::error_code error;
    if ((drive.type = Lookup(kDriveTypes, word))) {
      path = path.substr(0, comma);
    } else if (!std::filesystem::is_directory(std::string(path), error)) {
      return std::string(kOption) + ": unknown drive type " + Quoted(word) +
             " (fixed, removable, cdrom, network or ram)";
    }
  }
  if (Problem p = ResolveFolder(path, kOption, drive.hostFolder)) return p;
  options.drives.push_back(std::move(drive));
  return std::nullopt;
}

// \\SERVER\SHARE=PATH
Problem ParseShare(std::string_view value, LaunchOptions& options) {
  constexpr std::string_view kOption = "--share";
  const std::string bad =
      std::string(kOption) + ": " + Quoted(value) + " is not \\\\SERVER\\SHARE=PATH";
  const size_t equals = value.find('=');
  if (!value.starts_with("\\\\") || equals == std::string_view::npos) return bad;
  const std::string_view unc = value.substr(2, equals - 2);
  const size_t slash = unc.find('\\');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == unc.size() ||
      unc.find('\\', slash + 1) != std::string_view::npos) {
    return bad;
  }
  ShareOption share{std::string(unc.substr(0, slash)), std::string(unc.substr(slash + 1)), {}};
  if (Problem p = ResolveFolder(value.substr(equals + 1), kOption, share.hostFolder)) return p;
  options.shares.push_back(std::move(share));
  return std::nullopt;
}

template <class T, size_t N>
Problem ParseWord(std::string_view option, std::string_view value,
                  const std::array<std::pair<std::string_view, T>, N>& table, T& out) {
  if (const std::optional<T> choice = Lookup(table, value)) {
    out = *choice;
    return std::nullopt;
  }
  std::string known;
  for (const auto& entry : table) known += (known.empty() ? "" : "|") + std::string(entry.first);
  return std::string(option) + ": unknown value " + Quoted(value) + " (" + known + ")";
}

Problem ParseSystem(std::string_view value, std::span<const SystemChoice> systems,
                    LaunchOptions& options) {
  std::string known;
  for (const SystemChoice& s : systems) {
    if (s.name == value) {
      options.system = value;
      return std::nullopt;
    }
    known += (known.empty() ? "" : "|") + std::string(s.name);
  }
  return "--system: unknown system " + Quoted(value) + " (" + known + ")";
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args,
                             std::span<const SystemChoice> systems) {
  CommandLine result;
  LaunchOptions& options = result.options;
  for (const std::string_view arg : args) {
    if (arg == "--help" || arg == "-h") {
      result.action = CommandLine::Action::Help;
      return result;
    }
    if (arg == "--version") {
      result.action = CommandLine::Action::Version;
      return result;
    }
    const size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? arg.substr(equals + 1) : std::string_view();

    Problem problem;
    if (name == "--no-auto-drives" && !hasValue) {
      options.autoDrives = false;
    } else if (!arg.starts_with("--")) {
      problem = "unexpected argument " + Quoted(arg) + "; reda takes options only";
    } else if (name == "--no-auto-drives") {
      problem = "--no-auto-drives takes no value";
    } else if (name != "--system" && name != "--drive" && name != "--share" && name != "--ui" &&
               name != "--trace" && name != "--answer") {
      problem = "unknown option " + Quoted(name);
    } else if (!hasValue) {
      problem = std::string(name) + " needs a value: " + std::string(name) + "=...";
    } else if (name == "--system") {
      problem = ParseSystem(value, systems, options);
    } else if (name == "--drive") {
      problem = ParseDrive(value, options);
    } else if (name == "--share") {
      problem = ParseShare(value, options);
    } else if (name == "--ui") {
      problem = ParseWord(name, value, kFrontEnds, options.ui);
    } else if (name == "--answer") {
      problem = ParseWord(name, value, kAnswers, options.answer);
    } else if (value.empty()) {
      problem = "--trace needs a file name";
    } else {
      options.traceFile = value;
    }
    if (problem) {
      result.action = CommandLine::Action::Error;
      result.error = std::move(*problem);
      return result;
    }
  }
  return result;
}

std::string UsageText(std::span<const SystemChoice> systems, std::string_view defaultSystem) {
  std::string text =
      "Usage: reda [OPTION]...\n"
      "Boots an emulated Windows machine on this host and runs the 16-bit demonstration program\n"
      "in its terminal window: a system report, then file listings and program starts.\n"
      "\n"
      "Options:\n"
      "  --system=NAME          the system played (default: " +
      std::string(defaultSystem) + "):\n";
  for (const SystemChoice& s : systems) {
    std::string name(s.name);
    name.resize(std::max<size_t>(name.size() + 1, 8), ' ');
    text += "                           " + name + std::string(s.description) + "\n";
  }
  text +=
      "  --drive=X=PATH[,TYPE]  map drive X to a host folder (repeatable); TYPE is fixed,\n"
      "                         removable, cdrom, network or ram (default: from the host)\n"
      "  --drive=X=             remove drive X\n"
      "  --no-auto-drives       keep only C: and the drives given, none from the host's mounts\n"
      "  --share=\\\\SERVER\\SHARE=PATH\n"
      "                         a network share backed by a host folder (repeatable)\n"
      "  --ui=auto|window|plain\n"
      "                         the front end: the full-screen window, or plain standard input\n"
      "                         and output; auto picks the window on a terminal (default: auto)\n"
      "  --trace=FILE           write the relay trace of every bridged call to FILE\n"
      "  --answer=ask|yes|no    how message boxes are answered: ask the user (in the plain front\n"
      "                         end, a line of standard input), or always yes, or always no\n"
      "                         (default: ask)\n"
      "  --help                 show this help and exit\n"
      "  --version              show the version and exit\n"
      "\n"
      "Exit status: 0 when the program ends at its prompts, 1 when a failed 32-bit call is not\n"
      "continued, 255 when the window is closed or Ctrl+C is pressed, 2 for a bad option, 3 when\n"
      "the machine itself faults.\n";
  return text;
}

}  // namespace demo
