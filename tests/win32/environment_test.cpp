// GetEnvironmentVariableA and SetEnvironmentVariableA on the machine's environment.
#include <gtest/gtest.h>

#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

class EnvironmentVariables : public test::Win32Test {
 protected:
  EnvironmentVariables() {
    environment.Set("RedaColour", "blue");
    environment.Set("RedaEmpty", "");
  }
  // GetEnvironmentVariableA into a fresh buffer of `size`; the buffer's address in `buffer`.
  uint32_t Get(std::string_view name, uint32_t size, uint32_t& buffer) {
    buffer = Buffer(size + 1, 'x');
    return Call("kernel32", "GetEnvironmentVariableA", {Text(name), buffer, size});
  }
};

TEST_F(EnvironmentVariables, GetCopiesTheValueOrTellsTheSizeNeeded) {
  struct Case {
    std::string_view name;
    uint32_t size;
    uint32_t result;
    std::string_view buffer;  // what the buffer then starts with
  } cases[] = {
      {"RedaColour", 260, 4, "blue"},
      {"REDACOLOUR", 260, 4, "blue"},  // names compared without regard to case
      {"RedaColour", 5, 4, "blue"},    // exactly room for the zero
      {"RedaColour", 4, 5, "xxxx"},    // no room for the zero: the size with it, buffer as it was
      {"RedaColour", 0, 5, "x"},
  };
  for (const Case& c : cases) {
    uint32_t buffer;
    env.lastError = 1234;
    EXPECT_EQ(Get(c.name, c.size, buffer), c.result) << c.name << " " << c.size;
    EXPECT_EQ(StringAt(buffer).substr(0, c.buffer.size()), c.buffer);
    EXPECT_EQ(env.lastError, 1234u) << "a success leaves the last error";
  }
}

// As Wine's conformance suite records it: NT keeps a variable set to "", whose value then
// reads as 0 with "" copied out and the last error as it was; 9x removes it.
TEST(EnvironmentVariablesByProfile, AnEmptyValueOnNtAndOn9x) {
  for (const System system : {System::Nt4, System::Win98}) {
    test::Win32Machine m(system);
    m.environment.Set("RedaEmpty", "");
    ASSERT_EQ(m.Call("kernel32", "SetEnvironmentVariableA", {m.Text("RedaSet"), m.Text("")}), 1u);
    for (const std::string_view name : {"RedaEmpty", "RedaSet"}) {
      const uint32_t buffer = m.Buffer(8, 'x');
      m.env.lastError = 1234;
      EXPECT_EQ(m.Call("kernel32", "GetEnvironmentVariableA", {m.Text(name), buffer, 8}), 0u);
      if (system == System::Nt4) {
        EXPECT_EQ(m.env.lastError, 1234u) << name << ": the last error as it was";
        EXPECT_EQ(m.StringAt(buffer), "") << name;
      } else {
        EXPECT_EQ(m.env.lastError, ERROR_ENVVAR_NOT_FOUND) << name;
        EXPECT_EQ(m.Load<uint8_t>(buffer), 'x') << name;
      }
    }
    EXPECT_EQ(m.environment.Get("RedaSet").has_value(), system == System::Nt4);
  }
}

TEST_F(EnvironmentVariables, MissingEmptyAndBadPointers) {
  uint32_t buffer;
  EXPECT_EQ(Get("RedaNoSuchVariable", 260, buffer), 0u);
  EXPECT_EQ(env.lastError, ERROR_ENVVAR_NOT_FOUND);
  // A null name is not found, an empty name neither (Wine's conformance suite, kernel32's
  // environment tests).
  EXPECT_EQ(Call("kernel32", "GetEnvironmentVariableA", {0, Buffer(8), 8}), 0u);
  EXPECT_EQ(env.lastError, ERROR_ENVVAR_NOT_FOUND) << "a null name";
  env.lastError = 0;
  EXPECT_EQ(Get("", 260, buffer), 0u);
  EXPECT_EQ(env.lastError, ERROR_ENVVAR_NOT_FOUND);

  EXPECT_EQ(Call("kernel32", "GetEnvironmentVariableA", {kBad, Buffer(8), 8}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  env.lastError = 0;
  EXPECT_EQ(Call("kernel32", "GetEnvironmentVariableA", {Text("RedaColour"), kBad, 260}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  env.lastError = 0;
  EXPECT_EQ(Call("kernel32", "GetEnvironmentVariableA", {Text("RedaColour"), AtEnd(3), 260}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS) << "a buffer that runs off mapped memory";
}

TEST_F(EnvironmentVariables, SetAddsReplacesAndRemoves) {
  EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("redacolour"), Text("green")}), 1u);
  EXPECT_EQ(environment.Get("RedaColour"), "green");
  EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("RedaNew"), Text("1")}), 1u);
  uint32_t buffer;
  EXPECT_EQ(Get("REDANEW", 260, buffer), 1u);
  EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("RedaColour"), 0}), 1u);
  EXPECT_FALSE(environment.Get("RedaColour"));

  for (std::string_view bad : {"", "A=B"}) {
    env.lastError = 0;
    EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text(bad), Text("v")}), 0u) << bad;
    EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER) << bad;
  }
  EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("RedaNew"), kBad}), 0u);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
  EXPECT_EQ(environment.Get("RedaNew"), "1") << "a failed set changes nothing";
}

}  // namespace
}  // namespace machine::win32
