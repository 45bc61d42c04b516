#include "tests/win32api/api_rig.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "machine/win32/modules.h"
#include "platform/win32_records.h"

namespace win32api_test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = fs::temp_directory_path() / "reda-win32api-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  root_ = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A read-only folder of a test must not keep its contents from being removed.
  for (const auto& entry : fs::recursive_directory_iterator(root_, ignored))
    if (entry.is_directory(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string TempFolder::File(std::string_view relative, std::string_view contents) {
  const fs::path file = root_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << contents;
  return file.string();
}

std::string TempFolder::Folder(std::string_view relative) {
  fs::create_directories(root_ / relative);
  return (root_ / relative).string();
}

void ObservedDos::FindFirst16(platform::FarPtr pattern, uint16_t attrMask, platform::FarPtr rec) {
  inner_.FindFirst16(pattern, attrMask, rec);
  SearchStatus = inner_.SearchStatus;
}

void ObservedDos::FindNext16(platform::FarPtr rec) {
  inner_.FindNext16(rec);
  SearchStatus = inner_.SearchStatus;
}

uint16_t ObservedDos::GetFileAttr16(platform::FarPtr name) {
  const auto scripted = scripted_.find(memory_.ReadString(name));
  if (scripted != scripted_.end()) {
    SearchStatus = scripted->second.status;
    return scripted->second.attr;
  }
  const uint16_t attr = inner_.GetFileAttr16(name);
  SearchStatus = inner_.SearchStatus;
  return attr;
}

namespace {

machine::MachineConfig ConfigOf(const RigOptions& options, ScriptedDialogs& dialogs,
                                std::FILE* trace) {
  machine::MachineConfig config;
  config.system = options.system;
  config.faults.missingWin32Exports = options.missingExports;
  config.dialogHost = &dialogs;
  config.traceFile = trace;
  return config;
}

machine::hostfs::HostFsConfig DrivesOf(const TempFolder& c, const TempFolder& d) {
  machine::hostfs::HostFsConfig config;
  // Z: shows the whole host, so that programs on the host's PATH can be started.
  config.drives = {{'C', c.path().string(), platform::DRIVE_FIXED},
                   {'D', d.path().string(), platform::DRIVE_CDROM},
                   {'Z', "/", platform::DRIVE_FIXED}};
  config.drivesFromMounts = false;
  config.hostCurrentDirectory = c.path().string();
  return config;
}

std::vector<machine::environment::Variable> VariablesOf(const RigOptions& options) {
  std::vector<machine::environment::Variable> variables = options.variables;
  bool hasPath = false;
  for (const auto& v : variables)
    hasPath = hasPath || machine::environment::NamesEqual(v.name, "PATH");
  const char* hostPath = getenv("PATH");
  if (!hasPath) variables.push_back({"PATH", hostPath != nullptr ? hostPath : "/usr/bin:/bin"});
  return variables;
}

}  // namespace

Rig::Rig(const RigOptions& options)
    : trace(std::tmpfile()),
      m(ConfigOf(options, dialogs, trace)),
      files(DrivesOf(c, d)),
      environment(VariablesOf(options),
                  [this](const std::string& host) {
                    return files.DosPathOfHost(host, false).value_or(host);
                  }),
      block(m.space(), environment),
      machineDos(m.memory(), files, block),
      dos(machineDos, m.memory()),
      env32(m.memory(), files, environment, m.profile(), windows),
      task(m.TaskWith(dos, terminal)),
      bridge(task),
      api(task, bridge) {
  for (const machine::win32::ModuleDef& module : machine::win32::AllModules())
    m.modules32().Register(module);
  m.modules32().SetEnv(env32);
  m.kernel().SetWinExecHandler([this](std::string commandLine, uint16_t show) {
    return env32.launcher.WinExecOnHost(std::move(commandLine), show);
  });
}

Rig::~Rig() {
  std::fclose(trace);
}

void Rig::Start() {
  bridge.InitBridge();
  api.InitApiBindings();
}

platform::FarPtr Rig::Text(std::string_view text) {
  const platform::FarPtr p = m.data().Reserve(static_cast<uint32_t>(text.size()) + 1);
  m.memory().WriteString(p, text);
  return p;
}

platform::FarPtr Rig::Buffer(uint32_t size, char fill) {
  const platform::FarPtr p = m.data().Reserve(size);
  m.memory().Fill(p, static_cast<uint8_t>(fill), size);
  return p;
}

std::string Rig::Trace() const {
  std::fflush(trace);
  std::rewind(trace);
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, trace)) > 0;) text.append(chunk, n);
  std::fseek(trace, 0, SEEK_END);
  return text;
}

bool Rig::Called(std::string_view exportName) const {
  return Trace().find("!" + std::string(exportName) + "(") != std::string::npos;
}

}  // namespace win32api_test
