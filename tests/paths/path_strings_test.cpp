/*
 * Checks small operations on paths held as ShortString, a length byte followed by up to 255
 * characters. The first tests run mostly on tables of input and expected output. The later ones
 * put a variable into a stack frame in task memory and look at the bytes around its text, because
 * AsZeroTerminated returns a pointer into the variable itself.
 */
#include "paths/path_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"
#include "platform/stack_frame.h"

namespace {

using paths::ShortString;
using platform::FarPtr;

struct Case {
  const char* in;
  const char* out;
};

// Four characters are the least: \\ab passes and \\a does not. A forward slash does not count as a
// backslash.
TEST(PathStringsTest, IsUncNameNeedsTwoBackslashesAndMoreThanThreeCharacters) {
  EXPECT_TRUE(paths::IsUncName(ShortString("\\\\ab")));
  EXPECT_TRUE(paths::IsUncName(ShortString("\\\\SERVER")));  // no further backslash needed
  for (const char* s : {"\\\\a", "\\\\", "\\a\\b", "", "C:\\\\x", "/\\ab"})
    EXPECT_FALSE(paths::IsUncName(ShortString(s))) << s;
}

TEST(PathStringsTest, AddTrailingBackslash) {
  for (const Case& c :
       {Case{"C:", "C:\\"}, Case{"C:\\", "C:\\"}, Case{"", "\\"}, Case{"C:\\DIR/", "C:\\DIR/\\"}})
    EXPECT_EQ(paths::AddTrailingBackslash(ShortString(c.in)).Str(), c.out) << c.in;
  const std::string full(255, 'a');
  // A full string has no room for another character and comes back unchanged; at 254 the backslash
  // takes the last place.
  EXPECT_EQ(paths::AddTrailingBackslash(ShortString(full)).Str(), full);
  const std::string almost(254, 'a');
  EXPECT_EQ(paths::AddTrailingBackslash(ShortString(almost)).Str(), almost + "\\");
}

TEST(PathStringsTest, ExtractDir) {
  for (const Case& c : {
           Case{"C:\\DIR\\FILE.TXT", "C:\\DIR"},
           Case{"C:\\FILE.TXT", "C:\\"},
           Case{"C:FILE.TXT", "C:"},
           Case{"FILE.TXT", ""},
           Case{"", ""},
           Case{"\\DIR\\FILE.TXT", "\\"},
           Case{"/", "/"},
           Case{"/DIR/FILE", "/"},
           Case{"\\\\a", "\\"},  // too short for UNC: a lone leading backslash
           Case{"\\\\SERVER\\SHARE\\DIR", "\\\\SERVER\\SHARE"},
           Case{"\\\\ab", "\\\\"},
           Case{"DIR\\", "DIR"},
           Case{"A\\B/C", "A\\B"},
           Case{"C:\\DIR\\\\FILE", "C:\\DIR\\\\"},  // a separator after a separator stays
           Case{"C:", "C:"},
       })
    EXPECT_EQ(paths::ExtractDir(ShortString(c.in)).Str(), c.out) << c.in;
}

// The name starts behind the last backslash, slash or colon, so a path that ends in a separator
// has an empty name.
TEST(PathStringsTest, ExtractName) {
  for (const Case& c : {
           Case{"C:\\DIR\\FILE.TXT", "FILE.TXT"},
           Case{"C:FILE", "FILE"},
           Case{"C:\\DIR\\", ""},
           Case{"FILE", "FILE"},
           Case{"", ""},
           Case{"DIR/FILE", "FILE"},
           Case{"\\\\SERVER\\SHARE", "SHARE"},
       })
    EXPECT_EQ(paths::ExtractName(ShortString(c.in)).Str(), c.out) << c.in;
}

TEST(PathStringsTest, RemoveCharDropsEveryOccurrence) {
  for (const Case& c : {
           Case{"\"C:\\Program Files\\*.*\"", "C:\\Program Files\\*.*"},
           Case{"a\"\"b", "ab"},
           Case{"\"\"", ""},
           Case{"C:\\DIR", "C:\\DIR"},
       })
    EXPECT_EQ(paths::RemoveChar(ShortString(c.in), '"').Str(), c.out) << c.in;
}

// Short-string variables in task memory, as the callers hold them.
class AsZeroTerminatedTest : public ::testing::Test {
 protected:
  FarPtr Variable(std::string_view text, char fill = 'X') {
    // The frame lives as long as the fixture, so variables made one after another in a test stay
    // valid.
    const FarPtr var = frame_.Local(sizeof(ShortString));
    m_.memory().Fill(var, static_cast<uint8_t>(fill), sizeof(ShortString));
    m_.memory().Store(var, ShortString(text));
    // The stored value's unused storage is zero; stale characters stand behind the string.
    m_.memory().Fill(var + 1 + static_cast<uint32_t>(text.size()), static_cast<uint8_t>(fill),
                     static_cast<uint32_t>(sizeof(ShortString) - 1 - text.size()));
    return var;
  }

  machine::Machine m_;
  platform::StackFrame frame_{m_.cpu()};
};

TEST_F(AsZeroTerminatedTest, TerminatesBehindTheCharactersAndKeepsTheVariable) {
  // At 255 characters the length byte and the text take 256 bytes, so the zero is expected at var
  // + 256.
  for (const std::string& text : {std::string("ABC"), std::string(), std::string(255, 'z')}) {
    const FarPtr var = Variable(text);
    const FarPtr z = paths::AsZeroTerminated(m_.memory(), var);
    EXPECT_EQ(z, var + 1);
    EXPECT_EQ(m_.memory().ReadString(z), text);
    const auto after = m_.memory().Load<ShortString>(var);
    EXPECT_EQ(after.Length(), text.size());
    EXPECT_EQ(after.Str(), text);
  }
}

TEST_F(AsZeroTerminatedTest, ALastZeroCharacterIsTerminationEnough) {
  // The third character sits at var + 3 and is already zero. A further terminator would have
  // replaced the X at var + 4.
  const FarPtr var = Variable(std::string("AB\0", 3));
  const FarPtr z = paths::AsZeroTerminated(m_.memory(), var);
  EXPECT_EQ(m_.memory().ReadString(z), "AB");
  EXPECT_EQ(m_.memory().Load<char>(var + 4), 'X');  // nothing stored behind it
}

}  // namespace
