// A whole session of the program, booted as the launcher boots it, on a small tree: the input is
// a script of file specifications, program lines and message-box answers, so the loop, the path
// services, the bridge and the launcher are reached together. Program starts are recorded, never
// run. Each input gets a machine of its own; only the tree is shared, and nothing may change it.
//
// The input: one header byte, then the script.
//   header bits 0-2: the system; bits 3-4: how the script ends (end of input, Ctrl+C, the window
//   closed); bit 5: the boxes past the choices are answered Yes, not No, so that a session
//   without the bridge (nine questions in the report) reaches the loop; bits 6-7 both set: one
//   export is missing (the next byte picks it), so the bridge fails.
//   The script: lines ended by a byte from 0x00 to 0x07 or by '\n'. A line that starts with 0x7F
//   holds message-box choices instead, one a byte. In other lines the bytes 0x10-0x1F and
//   0xF0-0xFF stand for the pieces in kPieces (the tree's names, path forms, devices, program
//   names), which random bytes would seldom spell; every other byte is itself.
#include <spawn.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scripted_session.h"
#include "tests/support/temp_folder.h"

// Every start must go to the recording console host; a real one is a fault of the target.
extern "C" int posix_spawn(pid_t*, const char* path, const posix_spawn_file_actions_t*,
                           const posix_spawnattr_t*, char* const[], char* const[]) {
  std::fprintf(stderr, "fuzz_session: a real program start: %s\n", path);
  std::abort();
}
extern "C" int posix_spawnp(pid_t*, const char* file, const posix_spawn_file_actions_t*,
                            const posix_spawnattr_t*, char* const[], char* const[]) {
  std::fprintf(stderr, "fuzz_session: a real program start: %s\n", file);
  std::abort();
}

namespace {

namespace fs = std::filesystem;
using test_support::ScriptedFrontEnd;

constexpr std::string_view kPieces[32] = {
    "C:\\", "D:", "*.*", "*", "?", "..\\", "Long Name Folder", "LONGNA~1", "Report for ",
    "readme.TXT", "caf\xE9.txt", "NUL", "\\\\.\\", "\\\\SRV\\SHARE\\", "prog", "\\bin\\",
    // 0xF0-0xFF
    "C:\\bin\\prog", "bin\\notes.doc", "\"", " ", "\\", ".", "~1", "CON", "COM1", "D:\\", "\\\\?\\",
    "/", "Deeper", "tmp", "a.b.c", "REPORT~2.TXT"};

constexpr machine::System kSystems[8] = {
    machine::System::Win98, machine::System::Win98, machine::System::Win95, machine::System::WinMe,
    machine::System::Nt4,   machine::System::Win31, machine::System::Win98, machine::System::Win95};

constexpr std::string_view kDroppable[] = {"CALLPROC32W",
                                           "LOADLIBRARYEX32W",
                                           "kernel32!FindFirstFileA",
                                           "kernel32!GetVersionExA",
                                           "kernel32!CreateProcessA",
                                           "kernel32!GetShortPathNameA",
                                           "shell32!ShellExecuteA",
                                           "kernel32!GetLastError"};

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz_session: %s\n", what);
  std::abort();
}

// What the tree holds: each entry's type, size, permissions and modification time.
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::string& root) {
  Snapshot out;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    out[e.path().string()] = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                             std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

struct Tree {
  test_support::TempFolder folder{"fuzz-session"};
  std::string root = folder.root();
  Snapshot before;

  Tree() {
    folder.File("readme.txt", "a");
    folder.File("README.TXT", "bb");  // a case twin
    folder.File("caf\xE9.txt", "c");  // not UTF-8
    folder.File("Long Name Folder/Report for January.txt", "dd");
    folder.File("Long Name Folder/Report for February.txt", "e");  // the same short base
    folder.File("Long Name Folder/Deeper/a.b.c", "");
    folder.File("bin/notes.doc", "f");
    chmod(folder.File("bin/prog", "#!/bin/sh\nexit 1\n").c_str(), 0755);
    folder.Folder("tmp");
    before = Take(root);
  }

  machine::MachineConfig Config(machine::System system) const {
    machine::MachineConfig config;
    config.system = system;
    config.drives.drives = {{'C', root, std::nullopt},
                            {'D', root + "/Long Name Folder", std::nullopt}};
    config.drives.shares = {{"SRV", "SHARE", root + "/bin"}};
    config.drives.drivesFromMounts = false;
    config.drives.mountTable = "/nonexistent";
    config.drives.hostCurrentDirectory = root;
    // The host's PATH stays out: bare names are found in the tree only.
    config.environment = std::vector<machine::environment::Variable>{
        {"PATH", root + "/bin"}, {"TEMP", root + "/tmp"}, {"windir", root}};
    return config;
  }

  bool Inside(const std::string& hostPath) const {
    return hostPath.rfind(root + "/", 0) == 0 && hostPath.find("/../") == std::string::npos &&
           hostPath.find("/./") == std::string::npos;
  }
};

Tree& TheTree() {
  static Tree tree;
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree& tree = TheTree();
  const uint8_t header = size > 0 ? data[0] : 0;

  machine::MachineConfig config = tree.Config(kSystems[header & 7]);
  size_t at = 1;
  if ((header >> 6) == 3 && size > 1) {
    const std::string_view dropped = kDroppable[data[at++] % std::size(kDroppable)];
    if (dropped.find('!') == std::string_view::npos) {
      config.faults.missingKernelExports.emplace(dropped);
    } else {
      config.faults.missingWin32Exports.emplace(dropped);
    }
  }

  ScriptedFrontEnd::Script script;
  constexpr ScriptedFrontEnd::AtEnd kEnds[4] = {
      ScriptedFrontEnd::AtEnd::EndOfInput, ScriptedFrontEnd::AtEnd::EndOfInput,
      ScriptedFrontEnd::AtEnd::Interrupt, ScriptedFrontEnd::AtEnd::Close};
  script.atEnd = kEnds[(header >> 3) & 3];
  std::string line;
  bool choices = false;
  for (; at < size; ++at) {
    const uint8_t byte = data[at];
    if (byte < 0x08 || byte == '\n') {
      if (!choices) script.lines.push_back(std::move(line));
      line.clear();
      choices = false;
    } else if (choices) {
      script.choices.push_back(byte);
    } else if (line.empty() && byte == 0x7F) {
      choices = true;
    } else if (byte >= 0x10 && byte < 0x20) {
      line += kPieces[byte - 0x10];
    } else if (byte >= 0xF0) {
      line += kPieces[byte - 0xF0 + 16];
    } else {
      line += static_cast<char>(byte);
    }
  }
  if (!line.empty()) script.lines.push_back(std::move(line));
  // Button 0 is the affirmative one (Yes, OK) in the styles the program uses.
  if ((header & 0x20) != 0) script.choices.resize(script.choices.size() + 64, 0);
  const ScriptedFrontEnd::AtEnd atEnd = script.atEnd;
  const size_t lines = script.lines.size();

  test_support::ScriptedSession session(std::move(config), std::move(script));
  const size_t handlesAtBoot = session.machine().win32().handles.Count();
  const int exitCode = session.Run();
  ScriptedFrontEnd& front = session.front();

  Check(exitCode != machine::Machine::kFaultExitCode, "the machine faulted");
  Check(exitCode == 0 || exitCode == 1 || exitCode == 255, "an exit code of no end");
  // 1 only from Call32's question, 255 only from the end the script asked for once it ran out.
  Check(exitCode != 1 || front.questions > 0, "exit code 1 with no question asked");
  Check(exitCode != 255 ||
            (atEnd != ScriptedFrontEnd::AtEnd::EndOfInput && front.LinesRead() == lines),
        "exit code 255 with no end asked for");
  for (const auto& start : front.consoles.starts) {
    Check(tree.Inside(start.program), "a program started from outside the tree");
    Check(fs::is_regular_file(start.program), "a start of no file");
    Check(!start.arguments.empty() && !start.arguments[0].empty(), "a start with no argv[0]");
    Check(start.directory == tree.root || tree.Inside(start.directory),
          "a program started in a folder outside the tree");
    Check(fs::is_directory(start.directory), "a start in no folder");
  }
  // Every listing runs its search to the end and every start closes its two handles, whatever
  // the script; the ends come only at a prompt, with no search open.
  Check(session.machine().win32().handles.Count() == handlesAtBoot, "a handle left open");
  // The program lists and starts; it writes no file, and every start was only recorded.
  Check(Take(tree.root) == tree.before, "the tree changed");
  return 0;
}
