// reda: boots the emulated machine with the launcher's settings, then runs the demonstration
// program as its one task and ends with the task's exit code.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "demo/launch_options.h"
#include "demo/program.h"
#include "machine/machine.h"
#include "machine/terminal/front_end_factory.h"
#include "machine/terminal/terminal_window.h"
#include "paths/file_search.h"
#include "paths/path_names.h"
#include "win32api/api.h"

namespace {

constexpr int kBadOption = 2;

std::vector<demo::SystemChoice> Systems() {
  std::vector<demo::SystemChoice> systems;
  for (const machine::Profile& p : machine::kProfiles) systems.push_back({p.name, p.description});
  return systems;
}

int BadOption(const std::string& message) {
  std::fprintf(stderr, "reda: %s\n%.*s\n", message.c_str(), static_cast<int>(demo::kTryHelp.size()),
               demo::kTryHelp.data());
  return kBadOption;
}

// The drives as given, a later option for a letter replacing an earlier one.
machine::hostfs::HostFsConfig DrivesOf(const demo::LaunchOptions& options) {
  machine::hostfs::HostFsConfig config;
  for (const demo::DriveOption& d : options.drives) {
    std::erase_if(config.drives, [&](const auto& m) { return m.letter == d.letter; });
    std::erase(config.removedLetters, d.letter);
    if (d.hostFolder.empty()) {
      config.removedLetters.push_back(d.letter);
    } else {
      config.drives.push_back({d.letter, d.hostFolder, d.type});
    }
  }
  for (const demo::ShareOption& s : options.shares) {
    config.shares.push_back({s.server, s.share, s.hostFolder});
  }
  config.drivesFromMounts = options.autoDrives;
  return config;
}

machine::terminal::UiChoice UiOf(demo::FrontEndChoice choice) {
  switch (choice) {
    case demo::FrontEndChoice::Window:
      return machine::terminal::UiChoice::Window;
    case demo::FrontEndChoice::Plain:
      return machine::terminal::UiChoice::Plain;
    case demo::FrontEndChoice::Auto:
      break;
  }
  return machine::terminal::UiChoice::Auto;
}

machine::terminal::Answers AnswersOf(demo::AnswerChoice choice) {
  switch (choice) {
    case demo::AnswerChoice::Yes:
      return machine::terminal::Answers::Yes;
    case demo::AnswerChoice::No:
      return machine::terminal::Answers::No;
    case demo::AnswerChoice::Ask:
      break;
  }
  return machine::terminal::Answers::Ask;
}

// The module's file name, as the terminal first puts it in the caption: the DOS path of the
// binary where a drive holds it.
std::string ModuleFileName(machine::Machine& machine) {
  std::error_code error;
  const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    if (std::optional<std::string> dos = machine.files().DosPathOfHost(binary.string(), true)) {
      return *dos;
    }
  }
  return "REDA.EXE";
}

struct TraceFile {
  std::FILE* file = nullptr;
  ~TraceFile() {
    if (file != nullptr) std::fclose(file);
  }
};

int Run(const demo::LaunchOptions& options) {
  TraceFile trace;
  if (!options.traceFile.empty()) {
    trace.file = std::fopen(options.traceFile.c_str(), "w");
    if (trace.file == nullptr) {
      return BadOption("--trace: cannot write '" + options.traceFile +
                       "': " + std::strerror(errno));
    }
  }
  std::string frontEndError;
  std::unique_ptr<machine::terminal::FrontEnd> frontEnd =
      machine::terminal::MakeFrontEnd(UiOf(options.ui), &frontEndError);
  if (!frontEnd) return BadOption("--ui: " + frontEndError);

  machine::MachineConfig config;
  if (!options.system.empty()) config.system = *machine::ParseSystem(options.system);
  config.traceFile = trace.file;
  config.drives = DrivesOf(options);
  machine::Machine machine(config);

  machine::terminal::TerminalWindow terminal(machine.cpu(), machine.runtime(), std::move(frontEnd),
                                             ModuleFileName(machine), AnswersOf(options.answer));
  machine.user().SetDialogHost(&terminal.Dialogs());
  const platform::Task task = machine.TaskWith(terminal);

  return machine.RunTask(
      [&] {
        bridge::Bridge bridge(task);
        bridge.InitBridge();
        win32api::Api api(task, bridge);
        api.InitApiBindings();
        terminal.InitTerminal();

        paths::PathNames pathNames(task, api);
        paths::FileSearch fileSearch(task, api);
        demo::Program program(task, api, pathNames, fileSearch);
        program.WriteTerminalSettings();
        program.ShowSystemReport();
        program.RunInteractiveLoop();
      },
      [&] { terminal.SendHeldOutput(); });
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::vector<demo::SystemChoice> systems = Systems();
  const demo::CommandLine line = demo::ParseCommandLine(args, systems);
  switch (line.action) {
    case demo::CommandLine::Action::Help:
      std::fputs(demo::UsageText(systems, machine::ProfileOf(machine::kDefaultSystem).name).c_str(),
                 stdout);
      return 0;
    case demo::CommandLine::Action::Version:
      std::printf("reda %s\n", REDA_VERSION);
      return 0;
    case demo::CommandLine::Action::Error:
      return BadOption(line.error);
    case demo::CommandLine::Action::Run:
      break;
  }
  return Run(line.options);
}
