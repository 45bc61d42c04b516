/*
 * Builds the machine, bridge, API layer and path objects that the path tests share, and checks at
 * the end that nothing was left behind. The constructor maps the temporary folders. SetUp then
 * starts the layers in order of need: the API layer takes the bridge, and the path objects take
 * the API layer. The counts it takes are the baseline that TearDown compares with.
 */
#include "tests/paths/paths_fixture.h"

#include "platform/stack_frame.h"
#include "tests/support/drives.h"

namespace paths_test {

namespace {

machine::MachineConfig ConfigOf(machine::System system, const test_support::TempFolder& c,
                                const test_support::TempFolder& d,
                                const test_support::TempFolder& share) {
  machine::MachineConfig config;
  config.system = system;
  config.drives = test_support::DrivesOn({{'C', c.root(), {}}, {'D', d.root(), {}}}, c.root());
  config.drives.shares = {{"SERVER", "SHARE", share.root()}};
  config.environment = std::vector<machine::environment::Variable>{{"PATH", "C:\\"}};
  return config;
}

}  // namespace

// The folders are declared before m_ in the class, so they exist when ConfigOf reads their roots;
// that order must be kept.
PathsTest::PathsTest() : m_(ConfigOf(GetParam(), c_, d_, share_)), task_(m_.TaskWith(terminal_)) {}

void PathsTest::SetUp() {
  bridge_ = std::make_unique<bridge::Bridge>(task_);
  bridge_->InitBridge();
  api_ = std::make_unique<win32api::Api>(task_, *bridge_);
  api_->InitApiBindings();
  ASSERT_EQ(api_->Win32Available, m_.profile().thunkServices);
  names_ = std::make_unique<paths::PathNames>(task_, *api_);
  search_ = std::make_unique<paths::FileSearch>(task_, *api_);
  // Counted last, so that what start-up itself allocates or opens is not taken for a leak.
  heapBlocks_ = m_.heap().BlocksInUse();
  handles_ = m_.win32().handles.Count();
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
  // This storage goes with the frame when the call ends, so the text is returned as a copy.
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
