#include "dos_fixture.h"
#include "platform/fault.h"

namespace dos_test {
namespace {

TEST_F(DosTest, GetEnvFindsTheTasksEnvironmentBlockIgnoringCase) {
  struct Case {
    const char* name;
    const char* value;  // nullptr: nil
  };
  const Case cases[] = {
      {"windir", "C:\\WINDOWS"}, {"WINDIR", "C:\\WINDOWS"},
      {"path", "C:\\BIN"},       {"PATHEXT", ".COM"},
      {"PATH=", nullptr},        {"temp", nullptr},  // no drive holds the host's /tmp
      {"WIN", nullptr},          {"", nullptr},
  };
  for (const Case& c : cases) {
    const platform::FarPtr p = dos.GetEnv16(Text(c.name));
    if (c.value == nullptr) {
      EXPECT_TRUE(p.IsNil()) << c.name;
      continue;
    }
    ASSERT_FALSE(p.IsNil()) << c.name;
    EXPECT_EQ(p.Selector(), block.Start().Selector()) << c.name;  // in the block itself
    EXPECT_EQ(mem().ReadString(p), c.value) << c.name;
  }
  EXPECT_THROW(dos.GetEnv16(Text("windir", false)), platform::MachineFault);
}

}  // namespace
}  // namespace dos_test
