#include "tests/win32/win32_fixture.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "machine/win32/modules.h"
#include "tests/support/drives.h"

namespace machine::win32::test {
namespace {

hostfs::HostFsConfig TempAsDriveT(const test_support::TempFolder& temp) {
  return test_support::DrivesOn(
      {{'T', temp.root(), {}}, {'R', temp.Folder("cdrom"), platform::DRIVE_CDROM}}, temp.root());
}

const Export* FindExport(std::string_view module, std::string_view name) {
  for (const ModuleDef& m : AllModules()) {
    if (m.name != module) continue;
    for (const Export& e : m.exports) {
      if (e.name == name) return &e;
    }
  }
  return nullptr;
}

}  // namespace

bool Eventually(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

Win32Machine::Win32Machine(System system, const text::CodePage& codePage)
    : files(TempAsDriveT(temp), codePage),
      environment(environment::Environment::HostVariables(),
                  [this](const std::string& host) {
                    return files.DosPathOfHost(host, false).value_or(host);
                  }),
      env(space.View(), files, environment, ProfileOf(system), windows, codePage),
      scratch_(space.MapRegion(kScratchSize)) {}

uint32_t Win32Machine::Call(std::string_view module, std::string_view name,
                            std::vector<uint32_t> args) {
  const Export* e = FindExport(module, name);
  if (e == nullptr) {
    ADD_FAILURE() << module << " has no export " << name;
    return 0;
  }
  // The last argument lies lowest, as on the stack.
  std::vector<uint8_t> slots(4 * args.size());
  for (size_t i = 0; i < args.size(); ++i) {
    std::memcpy(&slots[4 * (args.size() - 1 - i)], &args[i], 4);
  }
  return e->function(env, Args(slots.data(), static_cast<uint32_t>(args.size())));
}

uint32_t Win32Machine::Buffer(uint32_t size, uint8_t fill) {
  const uint32_t at = scratch_ + used_;
  used_ += (size + 15) & ~15u;
  EXPECT_LE(used_, kScratchSize - 4096) << "scratch region exhausted";
  std::vector<uint8_t> bytes(size, fill);
  space.View().WriteLinear(at, bytes.data(), size);
  return at;
}

uint32_t Win32Machine::Text(std::string_view text) {
  const uint32_t at = Buffer(static_cast<uint32_t>(text.size()) + 1);
  space.View().WriteLinear(at, text.data(), static_cast<uint32_t>(text.size()));
  space.View().StoreLinear(at + static_cast<uint32_t>(text.size()), uint8_t{0});
  return at;
}

std::string Win32Machine::StringAt(uint32_t at) const {
  std::string out;
  EXPECT_TRUE(space.View().ReadLinearString(at, out));
  return out;
}

}  // namespace machine::win32::test
