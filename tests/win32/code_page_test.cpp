// kernel32's strings in the ANSI code page: what a search gives opens the same file again, by its
// long name and by its short one; the environment and the file part of a full path round-trip.
// The ANSI bytes are those of Microsoft's Windows-1252 table (é 0xE9, É 0xC9, è 0xE8, ÿ 0xFF).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/win32_records.h"
#include "tests/support/code_pages.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32::test {
namespace {

using platform::WIN32_FIND_DATA;

class AnsiStrings : public ::testing::Test, public Win32Machine {
 protected:
  AnsiStrings() : Win32Machine(System::Win98, test_support::CodePageNamed("1252")) {}

  uint32_t Open(std::string_view ansiName) {
    constexpr uint32_t kRead = 0x80000000, kOpenExisting = 3;
    return Call("kernel32", "CreateFileA", {Text(ansiName), kRead, 3, 0, kOpenExisting, 0, 0});
  }
};

TEST_F(AnsiStrings, WhatASearchGivesOpensAgain) {
  temp.File("dossier \xC3\xA9t\xC3\xA9/caf\xC3\xA9.txt", "1");  // "dossier été/café.txt"
  temp.File("dossier \xC3\xA9t\xC3\xA9/bad\xFFname", "22");
  temp.File("dossier \xC3\xA9t\xC3\xA9/emoji\xF0\x9F\x98\x80.txt", "333");
  const uint32_t data = Buffer(sizeof(WIN32_FIND_DATA));
  const uint32_t find =
      Call("kernel32", "FindFirstFileA", {Text("T:\\dossier \xE9t\xE9\\*"), data});
  ASSERT_NE(find, platform::INVALID_HANDLE_VALUE);
  std::map<std::string, std::string> seen;  // long name: short name, both ANSI
  do {
    const WIN32_FIND_DATA d = Load<WIN32_FIND_DATA>(data);
    if (d.cFileName[0] != '.') seen[d.cFileName] = d.cAlternateFileName;
  } while (Call("kernel32", "FindNextFileA", {find, data}) == 1);
  Call("kernel32", "FindClose", {find});
  const std::map<std::string, std::string> expected = {
      {"caf\xE9.txt", ""},             // its own short form, as cafe.txt is
      {"bad\xFFname", "BAD_NA~1"},     // the stray byte shows as 'ÿ'
      {"emoji?.txt", "EMOJI_~1.TXT"},  // 1252 has no emoji
  };
  EXPECT_EQ(seen, expected);
  for (const auto& [longName, shortName] : expected) {
    const std::string folder = "T:\\dossier \xE9t\xE9\\";
    const uint32_t byLong = Open(folder + longName);
    EXPECT_EQ(byLong != platform::INVALID_HANDLE_VALUE, longName != "emoji?.txt") << longName;
    if (byLong != platform::INVALID_HANDLE_VALUE) Call("kernel32", "CloseHandle", {byLong});
    const uint32_t byShort = Open(folder + (shortName.empty() ? "CAF\xC9.TXT" : shortName));
    EXPECT_NE(byShort, platform::INVALID_HANDLE_VALUE) << longName;
    Call("kernel32", "CloseHandle", {byShort});
  }
  // A part that is an 8.3 name in the OEM page stays as it is in the short path, as cafe.txt does.
  const uint32_t buffer = Buffer(260);
  ASSERT_GT(Call("kernel32", "GetShortPathNameA",
                 {Text("T:\\dossier \xE9t\xE9\\caf\xE9.txt"), buffer, 260}),
            0u);
  EXPECT_EQ(StringAt(buffer), "T:\\DOSSIE~1\\caf\xE9.txt");
}

TEST_F(AnsiStrings, FullPathFilePartCountsAnsiBytes) {
  temp.File("\xC3\xA9t\xC3\xA9/x.txt");
  const uint32_t buffer = Buffer(260), filePart = Buffer(4);
  const uint32_t length =
      Call("kernel32", "GetFullPathNameA", {Text("T:\\\xE9t\xE9\\x.txt"), 260, buffer, filePart});
  EXPECT_EQ(StringAt(buffer), "T:\\\xE9t\xE9\\x.txt");
  EXPECT_EQ(length, 12u);
  EXPECT_EQ(Load<uint32_t>(filePart), buffer + 7);
}

TEST_F(AnsiStrings, EnvironmentRoundTrips) {
  EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("CAF\xC9"), Text("cr\xE8me")}), 1u);
  EXPECT_EQ(environment.Get("CAF\xC3\x89"), "cr\xC3\xA8me");  // the host's UTF-8
  const uint32_t buffer = Buffer(32);
  EXPECT_EQ(Call("kernel32", "GetEnvironmentVariableA", {Text("CAF\xC9"), buffer, 32}), 5u);
  EXPECT_EQ(StringAt(buffer), "cr\xE8me");
}

// A command line and the environment reach the started program as host UTF-8.
// (The shell keeps only variables with names of its own kind: the value is what is shown.)
TEST_F(AnsiStrings, CommandLinesAndTheChildsEnvironment) {
  EXPECT_EQ(Call("kernel32", "SetEnvironmentVariableA", {Text("DESSERT"), Text("cr\xE8me")}), 1u);
  platform::STARTUPINFO si{};
  si.cb = sizeof si;
  const uint32_t pi = Buffer(sizeof(platform::PROCESS_INFORMATION), 0);
  ASSERT_EQ(Call("kernel32", "CreateProcessA",
                 {0, Text("sh -c \"env > caf\xE9.txt\""), 0, 0, 0, platform::NORMAL_PRIORITY_CLASS,
                  0, 0, Record(si), pi}),
            1u)
      << env.lastError;
  const auto info = Load<platform::PROCESS_INFORMATION>(pi);
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {info.hProcess, 0xFFFFFFFF}), 0u);
  Call("kernel32", "CloseHandle", {info.hThread});
  Call("kernel32", "CloseHandle", {info.hProcess});
  std::ifstream written(temp.Host("caf\xC3\xA9.txt"));
  ASSERT_TRUE(written) << "no caf\xC3\xA9.txt";
  const std::string text((std::istreambuf_iterator<char>(written)),
                         std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("DESSERT=cr\xC3\xA8me\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace machine::win32::test
