#include "tests/win32api/api_rig.h"

#include <stdlib.h>

#include "machine/ascii_names.h"
#include "platform/win32_records.h"
#include "tests/support/drives.h"

namespace win32api_test {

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

std::vector<machine::environment::Variable> VariablesOf(const RigOptions& options) {
  std::vector<machine::environment::Variable> variables = options.variables;
  bool hasPath = false;
  for (const auto& v : variables) hasPath = hasPath || machine::NamesEqual(v.name, "PATH");
  const char* hostPath = getenv("PATH");
  if (!hasPath) variables.push_back({"PATH", hostPath != nullptr ? hostPath : "/usr/bin:/bin"});
  return variables;
}

machine::MachineConfig ConfigOf(const RigOptions& options, const test_support::TempFolder& c,
                                const test_support::TempFolder& d,
                                test_support::ScriptedDialogs& dialogs, std::FILE* trace) {
  machine::MachineConfig config;
  config.system = options.system;
  config.faults.missingWin32Exports = options.missingExports;
  config.dialogHost = &dialogs;
  config.traceFile = trace;
  // No drive holds the host's PATH: programs are found there as host folders.
  config.drives = test_support::DrivesOn(
      {{'C', c.root(), platform::DRIVE_FIXED}, {'D', d.root(), platform::DRIVE_CDROM}}, c.root());
  config.environment = VariablesOf(options);
  return config;
}

}  // namespace

Rig::Rig(const RigOptions& options)
    : m(ConfigOf(options, c, d, dialogs, trace)),
      dos(m.dos(), m.memory()),
      task(m.TaskWith(dos, terminal)),
      bridge(task),
      api(task, bridge) {}

Rig::~Rig() = default;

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

std::string Rig::Trace() {
  m.kernel().thunkServices().FlushTrace();
  std::fflush(trace);
  std::rewind(trace);
  std::string text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, trace)) > 0;) text.append(chunk, n);
  std::fseek(trace, 0, SEEK_END);
  return text;
}

bool Rig::Called(std::string_view exportName) {
  return Trace().find("!" + std::string(exportName) + "(") != std::string::npos;
}

}  // namespace win32api_test
