#include "launcher/boot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "launcher/run_program.h"
#include "launcher/trace_view.h"
#include "machine/machine.h"
#include "machine/terminal/window/terminal_window.h"
#include "platform/fault.h"

namespace launcher {
namespace {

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

int Boot(const LaunchOptions& options) {
  // The live view's lines go where the front end says, once it is there; it outlives the
  // trace's stream.
  TraceView view;
  TraceFile trace;
  if (!options.traceFile.empty()) {
    trace.file = std::fopen(options.traceFile.c_str(), "w");
    if (trace.file == nullptr) {
      return ReportBadOption("--trace: cannot write '" + options.traceFile +
                             "': " + std::strerror(errno));
    }
  }

  if (options.traceWindow) trace.file = view.Open();

  machine::MachineConfig config;
  if (options.codePage) {
    config.codePage = *options.codePage;
  } else {
    std::string error;
    std::optional<machine::text::CodePage> page =
        machine::text::CodePage::Named(machine::text::CodePage::HostDefault(), error);
    if (!page)
      return ReportBadOption("the locale's code page: " + error + "; choose one with --codepage");
    config.codePage = std::move(*page);
  }
  config.system = options.system;
  config.traceFile = trace.file;
  config.drives = options.drives;
  // Made before the front end takes the terminal, so that a machine that cannot be set up is a
  // message on a screen left as it was.
  auto machine = std::make_unique<machine::Machine>(std::move(config));
  if (machine->files().GetLogicalDrives() == 0) {
    return ReportBadOption(
        "no drive is left for the program to start on; map one with "
        "--drive=X=PATH");
  }

  std::string frontEndError;
  std::unique_ptr<machine::terminal::FrontEnd> frontEnd =
      machine::terminal::MakeFrontEnd(options.ui, &frontEndError);
  if (!frontEnd) return ReportBadOption("--ui: " + frontEndError);
  if (options.traceWindow) view.to = frontEnd->TraceView();
  if (options.traceFile.empty()) {
    // The program window's menu opens the live view, starting the trace then if it is off.
    frontEnd->OfferTrace([&view, &trace, &machine = *machine, &frontEnd = *frontEnd] {
      if (trace.file == nullptr) {
        trace.file = view.Open();
        if (trace.file == nullptr) return;
        machine.kernel().thunkServices().StartTrace(trace.file);
      }
      view.to = frontEnd.TraceView();
    });
  }

  machine::terminal::TerminalWindow terminal(machine->cpu(), machine->runtime(),
                                             std::move(frontEnd), ModuleFileName(*machine),
                                             options.answers, machine->codePage());
  const int code = RunProgram(*machine, terminal);
  view.to = nullptr;  // the desktop goes before the trace's last lines
  return code;
}

int MachineFailed(const std::string& message) {
  std::fprintf(stderr, "reda: %s\n", message.c_str());
  return machine::Machine::kFaultExitCode;
}

}  // namespace

int ReportBadOption(const std::string& message) {
  std::fprintf(stderr, "reda: %s\n%.*s\n", message.c_str(), static_cast<int>(kTryHelp.size()),
               kTryHelp.data());
  return kBadOptionExitCode;
}

int BootAndRun(const LaunchOptions& options) {
  // The task's own faults are RunTask's; what reaches here came before the task or from the host.
  // The front end is gone by now, so the terminal is back for the message.
  try {
    return Boot(options);
  } catch (const platform::MachineFault& fault) {
    return MachineFailed(std::string("cannot set up the machine: ") + fault.what());
  } catch (const std::bad_alloc&) {
    return MachineFailed("out of memory");
  }
}

}  // namespace launcher
