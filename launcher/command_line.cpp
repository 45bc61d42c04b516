#include "launcher/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "machine/ascii_names.h"
#include "platform/win32_records.h"

namespace launcher {
namespace {

using machine::hostfs::HostFsConfig;
using machine::terminal::Answers;
using machine::terminal::UiChoice;

// getopt_long's codes of the long options; above every character, so none is a short option.
enum OptionCode : int {
  kSystem = 256,
  kDrive,
  kNoAutoDrives,
  kShare,
  kUi,
  kTrace,
  kAnswer,
  kCodePage,
  kHelp,
  kVersion,
};

constexpr std::array<option, 11> kLongOptions{{
    {"system", required_argument, nullptr, kSystem},
    {"drive", required_argument, nullptr, kDrive},
    {"no-auto-drives", no_argument, nullptr, kNoAutoDrives},
    {"share", required_argument, nullptr, kShare},
    {"ui", required_argument, nullptr, kUi},
    {"trace", required_argument, nullptr, kTrace},
    {"answer", required_argument, nullptr, kAnswer},
    {"codepage", required_argument, nullptr, kCodePage},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
}};

// In order: each argument that is no option comes back as 1 instead of being moved to the end;
// a missing value comes back as ':'. -h is --help.
constexpr const char* kShortOptions = "-:h";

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
constexpr std::array<std::pair<std::string_view, UiChoice>, 3> kFrontEnds{{
    {"auto", UiChoice::Auto},
    {"window", UiChoice::Window},
    {"plain", UiChoice::Plain},
}};
constexpr std::array<std::pair<std::string_view, Answers>, 3> kAnswers{{
    {"ask", Answers::Ask},
    {"yes", Answers::Yes},
    {"no", Answers::No},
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

// X=PATH[,TYPE] or X= (the letter removed); replaces what an earlier --drive said of X.
Problem ParseDrive(std::string_view value, HostFsConfig& config) {
  constexpr std::string_view kOption = "--drive";
  if (value.size() < 2 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    return std::string(kOption) + ": " + Quoted(value) + " is not X=PATH[,TYPE]";
  }
  machine::hostfs::DriveMapping drive;
  drive.letter = machine::AsciiUpper(value[0]);
  std::string_view path = value.substr(2);
  if (!path.empty()) {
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
  }
  std::erase_if(config.drives, [&](const auto& d) { return d.letter == drive.letter; });
  std::erase(config.removedLetters, drive.letter);
  if (drive.hostFolder.empty()) {
    config.removedLetters.push_back(drive.letter);
  } else {
    config.drives.push_back(std::move(drive));
  }
  return std::nullopt;
}

// \\SERVER\SHARE=PATH; replaces an earlier --share of the same name (in any case).
Problem ParseShare(std::string_view value, HostFsConfig& config) {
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
  machine::hostfs::ShareMapping share{
      std::string(unc.substr(0, slash)), std::string(unc.substr(slash + 1)), {}};
  if (Problem p = ResolveFolder(value.substr(equals + 1), kOption, share.hostFolder)) return p;
  std::erase_if(config.shares, [&](const auto& s) {
    return machine::NamesEqual(s.server, share.server) && machine::NamesEqual(s.share, share.share);
  });
  config.shares.push_back(std::move(share));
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

Problem ParseSystem(std::string_view value, machine::System& out) {
  if (const std::optional<machine::System> system = machine::ParseSystem(value)) {
    out = *system;
    return std::nullopt;
  }
  std::string known;
  for (const machine::Profile& p : machine::kProfiles)
    known += (known.empty() ? "" : "|") + std::string(p.name);
  return "--system: unknown system " + Quoted(value) + " (" + known + ")";
}

Problem ApplyOption(int code, std::string_view value, LaunchOptions& options) {
  switch (code) {
    case kSystem:
      return ParseSystem(value, options.system);
    case kDrive:
      return ParseDrive(value, options.drives);
    case kNoAutoDrives:
      options.drives.drivesFromMounts = false;
      return std::nullopt;
    case kShare:
      return ParseShare(value, options.drives);
    case kUi:
      return ParseWord("--ui", value, kFrontEnds, options.ui);
    case kAnswer:
      return ParseWord("--answer", value, kAnswers, options.answers);
    case kCodePage: {
      std::string error;
      options.codePage = machine::text::CodePage::Named(value, error);
      if (!options.codePage) return "--codepage: " + error;
      return std::nullopt;
    }
    case kTrace:
      if (value.empty()) return "--trace needs a file name, or window";
      options.traceWindow = value == "window";
      options.traceFile = options.traceWindow ? std::string() : value;
      return std::nullopt;
  }
  return std::nullopt;  // --help and --version never get here
}

// The name of the long option with getopt_long's `code`.
std::string NameOf(int code) {
  for (const option& o : kLongOptions)
    if (o.val == code) return std::string("--") + o.name;
  return {};
}

// What getopt_long refused: a value given to an option that takes none (`code` is the option's),
// an unknown short option (`code` is its letter), or an unknown or ambiguous long one (`code` is
// 0, `arg` is the whole argument).
std::string Refused(int code, std::string_view arg) {
  if (code >= kSystem) return NameOf(code) + " takes no value";
  if (code != 0) return "unknown option " + Quoted(std::string{'-', static_cast<char>(code)});
  const std::string_view given = arg.substr(0, arg.find('='));
  std::string candidates;
  for (const option& o : kLongOptions) {
    if (o.name != nullptr && std::string_view(o.name).starts_with(given.substr(2)))
      candidates += (candidates.empty() ? "--" : ", --") + std::string(o.name);
  }
  if (candidates.empty() || given == "--") return "unknown option " + Quoted(given);
  return "option " + Quoted(given) + " is ambiguous: " + candidates;
}

std::string Unexpected(std::string_view arg) {
  return "unexpected argument " + Quoted(arg) + "; reda takes options only";
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> args) {
  // getopt_long wants writable strings and the program name in front.
  std::vector<std::string> words{"reda"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  CommandLine result;
  const auto fail = [&](std::string message) {
    result.action = CommandLine::Action::Error;
    result.error = std::move(message);
    return result;
  };
  opterr = 0;  // the messages are ours
  optind = 0;  // a fresh scan, even after an earlier parse
  for (;;) {
    const int code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions.data(), nullptr);
    if (code == -1) break;
    switch (code) {
      case 'h':
      case kHelp:
        result.action = CommandLine::Action::Help;
        return result;
      case kVersion:
        result.action = CommandLine::Action::Version;
        return result;
      case 1:
        return fail(Unexpected(optarg));
      case ':':
        return fail(NameOf(optopt) + " needs a value: " + NameOf(optopt) + "=VALUE or " +
                    NameOf(optopt) + " VALUE");
      case '?':
        // An unknown long option has been stepped over: it is the argument before optind.
        return fail(Refused(optopt, optopt == 0 ? argv[optind - 1] : ""));
    }
    if (Problem problem = ApplyOption(code, optarg ? optarg : "", result.options)) {
      return fail(std::move(*problem));
    }
  }
  // What follows "--".
  if (optind < argc) return fail(Unexpected(argv[optind]));
  return result;
}

std::string UsageText() {
  const std::string_view defaultSystem = machine::ProfileOf(machine::kDefaultSystem).name;
  std::string text =
      "Usage: reda [OPTION]...\n"
      "Boots an emulated Windows machine on this host and runs the 16-bit demonstration program\n"
      "in its terminal window: a system report, then file listings and program starts.\n"
      "\n"
      "Options take their value after '=' or as the next argument (--ui=plain, --ui plain) and\n"
      "may be shortened to any prefix that names one option alone (--sys=win31, --no). Given\n"
      "twice, the last one wins: for --drive and --share, the last for the same letter or share.\n"
      "  --system=NAME          the system played (default: " +
      std::string(defaultSystem) + "):\n";
  for (const machine::Profile& p : machine::kProfiles) {
    std::string name(p.name);
    name.resize(std::max<size_t>(name.size() + 1, 8), ' ');
    text += "                           " + name + std::string(p.description) + "\n";
  }
  text +=
      "  --drive=X=PATH[,TYPE]  map drive X to a host folder, one option per drive; TYPE is "
      "fixed,\n"
      "                         removable, cdrom, network or ram (default: from the host)\n"
      "  --drive=X=             remove drive X (C: included)\n"
      "  --no-auto-drives       keep only C: and the drives given, none from the host's mounts\n"
      "  --share=\\\\SERVER\\SHARE=PATH\n"
      "                         a network share backed by a host folder, one option per share\n"
      "  --ui=auto|window|plain\n"
      "                         the front end: the full-screen window, or plain standard input\n"
      "                         and output; auto picks the window on a terminal that can address\n"
      "                         its cursor (not TERM=dumb) (default: auto)\n"
      "  --trace=FILE           write the relay trace of every bridged call to FILE\n"
      "  --trace=window         show it live in a window of its own (./window for a file)\n"
      "  --answer=ask|yes|no    how message boxes are answered: ask the user (in the plain front\n"
      "                         end, a line of standard input), or always yes, or always no\n"
      "                         (default: ask)\n"
      "  --codepage=NAME        the machine's ANSI code page, with its OEM partner for short\n"
      "                         names: 1252 (OEM 850), 1250 (852), 1251 (866), 1253 (737),\n"
      "                         1254 (857), 1257 (775), or the double-byte 932, 936, 949, 950;\n"
      "                         utf-8 passes the host's bytes through (default: from the\n"
      "                         locale, " +
      std::string(machine::text::CodePage::HostDefault()) +
      " here)\n"
      "  -h, --help             show this help and exit\n"
      "  --version              show the version and exit\n"
      "\n"
      "Drives: C: is the host's root folder, so /usr/bin is C:\\usr\\bin; D: onwards are the "
      "host's\n"
      "CD-ROM, removable and network mounts. The program starts in the host's current folder.\n"
      "Every entry has an 8.3 short name beside its long one (PROGRA~1 for \"Program Files\");\n"
      "either can be typed.\n"
      "\n"
      "At \"Enter a File Spec:\" type a folder and a pattern with * and ?, such as "
      "C:\\usr\\bin\\*\n"
      "or *.txt (double quotes are dropped): each entry is listed with its short and long name,\n"
      "attributes and size. At \"Enter a Program name:\" type a program and its arguments, such\n"
      "as date or C:\\usr\\bin\\ls -l; a bare name is looked for in the current folder and on\n"
      "PATH. q at either prompt, or an empty program name, ends the program.\n"
      "\n"
      "In the window: PgUp and PgDn scroll, as do the mouse wheel and the scroll bars. At a\n"
      "prompt Left, Right, Home and End move in the typed line, Delete takes the character under\n"
      "the cursor, and Up and Down recall the lines typed earlier. Drag the caption to move the\n"
      "window and its lower right corner to size it. [X] or Alt+F4 closes it and Ctrl+C stops\n"
      "the program; once the program has ended, q, Esc or Enter closes the window.\n"
      "\n"
      "A program started from it runs in a console window of its own, which takes every key and,\n"
      "when the program asks, the mouse. The desktop keeps Alt+Tab and Alt+Shift+Tab (next and\n"
      "previous window), Alt+Esc, Alt+Space (the system menu, with Edit: Mark, Copy, Paste,\n"
      "Select All, Scroll) and Alt+F4; the prefix Ctrl+] then Tab, Shift+Tab, Esc or Space does\n"
      "the same where Alt does not arrive, and Ctrl+] twice sends it to the program. A console\n"
      "whose program has ended stays, captioned (Finished, exit N), until Esc, q or Enter closes\n"
      "it; closing one whose program still runs asks first. reda stays until the last window is\n"
      "closed. The task bar's right end tells a start that failed or ended at once.\n"
      "\n"
      "Exit status: the program's, when the last window is closed: 0 when the program ends at its\n"
      "prompts, 1 when a failed 32-bit call is not continued, 255 when its window is closed or\n"
      "Ctrl+C is pressed; 2 for a bad option, 3 when the machine cannot be set up or faults.\n";
  return text;
}

}  // namespace launcher
