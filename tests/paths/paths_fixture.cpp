#include "tests/paths/paths_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "machine/win32/modules.h"
#include "platform/stack_frame.h"

namespace paths_test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = fs::temp_directory_path() / "reda-paths-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  root_ = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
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

namespace {

machine::hostfs::HostFsConfig Drives(const TempFolder& c, const TempFolder& d,
                                     const TempFolder& share) {
  machine::hostfs::HostFsConfig config;
  config.drives = {{'C', c.path().string(), {}}, {'D', d.path().string(), {}}};
  config.shares = {{"SERVER", "SHARE", share.path().string()}};
  config.drivesFromMounts = false;
  config.hostCurrentDirectory = c.path().string();
  return config;
}

machine::MachineConfig ConfigOf(machine::System system) {
  machine::MachineConfig config;
  config.system = system;
  return config;
}

}  // namespace

PathsTest::PathsTest()
    : m_(ConfigOf(GetParam())),
      files_(Drives(c_, d_, share_)),
      environment_({{"PATH", "C:\\"}},
                   [this](const std::string& host) {
                     return files_.DosPathOfHost(host, false).value_or(host);
                   }),
      block_(m_.space(), environment_),
      dos_(m_.memory(), files_, block_),
      env32_(m_.memory(), files_, environment_, m_.profile(), windows_),
      task_(m_.TaskWith(dos_, terminal_)) {
  for (const machine::win32::ModuleDef& module : machine::win32::AllModules())
    m_.modules32().Register(module);
  m_.modules32().SetEnv(env32_);
}

void PathsTest::SetUp() {
  bridge_ = std::make_unique<bridge::Bridge>(task_);
  bridge_->InitBridge();
  api_ = std::make_unique<win32api::Api>(task_, *bridge_);
  api_->InitApiBindings();
  ASSERT_EQ(api_->Win32Available, m_.profile().thunkServices);
  names_ = std::make_unique<paths::PathNames>(task_, *api_);
  search_ = std::make_unique<paths::FileSearch>(task_, *api_);
  heapBlocks_ = m_.heap().BlocksInUse();
  handles_ = env32_.handles.Count();
}

void PathsTest::TearDown() {
  EXPECT_EQ(OpenHandles(), 0u) << "a search was left open";
  EXPECT_EQ(m_.heap().BlocksInUse(), heapBlocks_) << "a heap block was not given back";
}

platform::FarPtr PathsTest::Text(std::string_view text) {
  return m_.data().Literal(text);
}

platform::FarPtr PathsTest::Buffer(uint32_t size, std::string_view text) {
  const platform::FarPtr p = m_.data().Reserve(size);
  memory().WriteString(p, text);
  return p;
}

std::string PathsTest::DosCurrentDir(uint8_t drive) {
  platform::StackFrame frame(m_.cpu());
  const platform::FarPtr dir = frame.Local(sizeof(platform::ShortString));
  dos_.GetCurrentDir16(drive, dir, 255);
  return memory().Load<platform::ShortString>(dir).Str();
}

uint16_t PathsTest::ChangeDir(std::string_view path) {
  platform::StackFrame frame(m_.cpu());
  const platform::FarPtr p = frame.Local(sizeof(platform::ShortString));
  memory().Store(p, platform::ShortString(path));
  dos_.ChangeDir16(p);
  return dos_.LastIoError16();
}

std::string SystemName(const ::testing::TestParamInfo<machine::System>& info) {
  return info.param == machine::System::Win31 ? "WithoutBridge" : "WithBridge";
}

}  // namespace paths_test
