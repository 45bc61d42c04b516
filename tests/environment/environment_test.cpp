#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "machine/environment/environment.h"
#include "machine/environment/environment_block.h"
#include "platform/fault.h"

namespace {

using machine::environment::Environment;
using machine::environment::EnvironmentBlock;
using machine::environment::Variable;
using platform::FarPtr;

// Stands in for the drives: records the host folder asked for; C: holds every folder unless
// `holds` is false.
struct FakeDrives {
  bool holds = true;
  std::vector<std::string> asked;
  machine::environment::DosPathOf Callback() {
    return [this](const std::string& host) -> std::optional<std::string> {
      asked.push_back(host);
      if (!holds) return std::nullopt;
      return "C:" + host;
    };
  }
};

TEST(EnvironmentTest, LookupPrefersExactCaseThenIgnoresCase) {
  FakeDrives drives;
  const Environment env({{"Path", "first"}, {"PATH", "exact"}, {"windir", "C:\\WINDOWS"}},
                        drives.Callback());
  struct Case {
    const char* name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"PATH", "exact"}, {"Path", "first"}, {"pATH", "first"}, {"WINDIR", "C:\\WINDOWS"},
      {"windi", {}},     {"windirx", {}},   {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(env.Get(c.name), c.value) << c.name;
}

TEST(EnvironmentTest, TempAndTmpAddedOnlyWhenTheHostHasNeither) {
  struct Case {
    std::vector<Variable> host;
    std::vector<std::string> asked;  // host folders handed to the drives
    std::optional<std::string> temp, tmp;
  };
  const Case cases[] = {
      {{{"HOME", "/root"}}, {"/tmp"}, "C:/tmp", "C:/tmp"},
      {{{"TMPDIR", "/var/scratch"}}, {"/var/scratch"}, "C:/var/scratch", "C:/var/scratch"},
      {{{"TMPDIR", ""}}, {"/tmp"}, "C:/tmp", "C:/tmp"},
      {{{"TMP", "/x"}}, {}, {}, "/x"},
      {{{"temp", "/y"}}, {}, "/y", {}},
  };
  for (const Case& c : cases) {
    FakeDrives drives;
    const Environment env(c.host, drives.Callback());
    EXPECT_EQ(drives.asked, c.asked);
    EXPECT_EQ(env.Get("TEMP"), c.temp);
    EXPECT_EQ(env.Get("TMP"), c.tmp);
  }
  FakeDrives drives;
  const Environment env({{"A", "1"}}, drives.Callback());
  EXPECT_EQ(env.Variables(),
            (std::vector<Variable>{{"A", "1"}, {"TEMP", "C:/tmp"}, {"TMP", "C:/tmp"}}));
  // A folder no drive holds is never named by its host path.
  FakeDrives none;
  none.holds = false;
  EXPECT_EQ(Environment({{"A", "1"}}, none.Callback()).Variables(),
            (std::vector<Variable>{{"A", "1"}}));
}

TEST(EnvironmentTest, SetReplacesAppendsAndRemoves) {
  FakeDrives drives;
  Environment env({{"TEMP", "t"}, {"Alpha", "1"}, {"Beta", "2"}}, drives.Callback());
  env.Set("ALPHA", "one");  // keeps the existing spelling and place
  env.Set("Gamma", "3");
  env.Set("beta", std::nullopt);
  env.Set("missing", std::nullopt);
  env.Set("Empty", "");
  EXPECT_EQ(env.Variables(), (std::vector<Variable>{
                                 {"TEMP", "t"}, {"Alpha", "one"}, {"Gamma", "3"}, {"Empty", ""}}));
  EXPECT_EQ(env.Get("empty"), "");  // set to empty is not absent
}

TEST(EnvironmentTest, HostVariablesAreTheProcessEnvironment) {
  ASSERT_EQ(setenv("REDA_ENV_TEST", "a=b", 1), 0);
  const std::vector<Variable> host = Environment::HostVariables();
  unsetenv("REDA_ENV_TEST");
  EXPECT_NE(std::find(host.begin(), host.end(), Variable{"REDA_ENV_TEST", "a=b"}), host.end());
}

class EnvironmentBlockTest : public ::testing::Test {
 protected:
  machine::memory::AddressSpace space;
  FakeDrives drives;

  std::string Bytes(const EnvironmentBlock& block, uint32_t n) {
    std::string out(n, '?');
    space.View().Read(block.Start(), out.data(), n);
    return out;
  }
};

TEST_F(EnvironmentBlockTest, HoldsEveryVariableAsTheHostSpellsIt) {
  const Environment env({{"TEMP", "C:\\T"}, {"Path", "C:\\BIN"}, {"e", ""}}, drives.Callback());
  const EnvironmentBlock block(space, env);
  const std::string expected("TEMP=C:\\T\0Path=C:\\BIN\0e=\0\0", 26);
  EXPECT_EQ(Bytes(block, 26), expected);
  EXPECT_EQ(space.LimitOf(block.Start().Selector()), 25u);
}

TEST_F(EnvironmentBlockTest, ValueOfPointsAfterTheEqualsSign) {
  const Environment env({{"TMP", "x"}, {"PATHEXT", ".COM"}, {"Path", "C:\\BIN"}, {"e", ""}},
                        drives.Callback());
  const EnvironmentBlock block(space, env);
  const platform::Memory& mem = space.View();
  struct Case {
    const char* name;
    const char* value;  // nullptr: nil
  };
  const Case cases[] = {{"PATH", "C:\\BIN"}, {"path", "C:\\BIN"}, {"PathExt", ".COM"},
                        {"PAT", nullptr},    {"E", ""},           {"", nullptr},
                        {"TMP=x", nullptr},  {"nope", nullptr}};
  for (const Case& c : cases) {
    const FarPtr p = block.ValueOf(mem, c.name);
    if (c.value == nullptr) {
      EXPECT_TRUE(p.IsNil()) << c.name;
    } else {
      ASSERT_FALSE(p.IsNil()) << c.name;
      EXPECT_EQ(p.Selector(), block.Start().Selector());
      EXPECT_EQ(mem.ReadString(p), c.value) << c.name;
    }
  }
}

TEST_F(EnvironmentBlockTest, SearchesTheBlockAsTheTaskLeftIt) {
  const Environment env({{"TMP", "x"}, {"A", "1"}}, drives.Callback());
  const EnvironmentBlock block(space, env);
  space.View().Store<char>(block.Start() + 6, 'B');  // "TMP=x\0A=1" becomes "TMP=x\0B=1"
  EXPECT_TRUE(block.ValueOf(space.View(), "A").IsNil());
  EXPECT_EQ(space.View().ReadString(block.ValueOf(space.View(), "b")), "1");
  space.View().Fill(block.Start(), 'z', 11);  // no terminating zero left
  EXPECT_THROW(block.ValueOf(space.View(), "A"), platform::MachineFault);
}

TEST_F(EnvironmentBlockTest, VariablesBeyondOneSegmentAreLeftOut) {
  const std::string big(40000, 'v');
  const Environment env({{"TMP", "x"}, {"BIG1", big}, {"BIG2", big}, {"LAST", "1"}},
                        drives.Callback());
  const EnvironmentBlock block(space, env);
  const platform::Memory& mem = space.View();
  EXPECT_EQ(mem.ReadString(block.ValueOf(mem, "BIG1")), big);
  EXPECT_TRUE(block.ValueOf(mem, "BIG2").IsNil());
  EXPECT_EQ(mem.ReadString(block.ValueOf(mem, "LAST")), "1");
}

TEST_F(EnvironmentBlockTest, SegmentIsFreedWithTheBlock) {
  const uint32_t before = space.SelectorsInUse();
  {
    const Environment env({{"TMP", "x"}}, drives.Callback());
    const EnvironmentBlock block(space, env);
    EXPECT_EQ(space.SelectorsInUse(), before + 1);
  }
  EXPECT_EQ(space.SelectorsInUse(), before);
}

}  // namespace
