// The user.DOSATTRIB value as Samba writes it and as the machine writes it.
#include "machine/hostfs/dos_attrib.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace machine::hostfs {
namespace {

// Samba's record after its text: the text, then version and level (uint16 each, the level at a
// four-byte boundary) and the record at a four-byte boundary, little-endian.
std::string Record(std::string text, uint16_t version, std::initializer_list<uint32_t> words) {
  std::string v = text + '\0';
  const auto Pad = [&](size_t to) { v.resize((v.size() + to - 1) / to * to, '\0'); };
  const auto U16 = [&](uint16_t x) {
    v += static_cast<char>(x & 0xFF), v += static_cast<char>(x >> 8);
  };
  Pad(2);
  U16(version);
  Pad(4);
  U16(version);
  Pad(4);
  for (const uint32_t w : words) {
    for (int i = 0; i < 4; ++i) v += static_cast<char>(w >> 8 * i & 0xFF);
  }
  return v;
}

// Source: Samba's xattr_DOSATTRIB layout (librpc's xattr.idl and its hand-written pull: the
// "0x" text alone is the compatibility version 0xFFFF; versions 3 to 5 hold valid_flags, then
// the attributes).
TEST(DosAttrib, ParsesWhatSambaAndTheMachineWrite) {
  struct Case {
    const char* what;
    std::string value;
    std::optional<uint32_t> attributes;
  } cases[] = {
      {"text with its zero", std::string("0x22", 5), 0x22},
      {"text without a zero", "0x20", 0x20},
      {"version 1", Record("0x21", 1, {0x21, 0}), 0x21},
      {"version 3, text too", Record("0x26", 3, {0x1, 0x26, 0}), 0x26},
      {"version 4, empty text", Record("", 4, {0x11, 0x02, 0, 0}), 0x02},
      {"version 5, empty text", Record("", 5, {0x1, 0x80, 0, 0}), 0x80},
      {"version 3 without its attributes", Record("0x4", 3, {0x10, 0x99, 0}), 0x4},
      {"an unknown version, text kept", Record("0x2", 9, {0x1, 0x99}), 0x2},
      {"no attributes at all", Record("", 9, {0x1, 0x99}), std::nullopt},
      {"not hexadecimal", "0xZZ", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseDosAttrib(c.value), c.attributes) << c.what;
  EXPECT_EQ(FormatDosAttrib(0x27), std::string("0x27", 5));
  EXPECT_EQ(ParseDosAttrib(FormatDosAttrib(0x80)), 0x80u);
}

// Read back by path and by a name in an open folder, also where the kernel has no getxattrat.
TEST(DosAttrib, ReadBackInAnOpenFolderWithOrWithoutGetxattrat) {
  const test_support::TempFolder temp("dosattrib");
  const std::string file = temp.File("f.txt");
  if (WriteDosAttrib(file, 0x26) == DosAttribWrite::Unsupported) {
    GTEST_SKIP() << "the test folder's file system keeps no user extended attributes";
  }
  const int folder = ::open(temp.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  EXPECT_EQ(ReadDosAttrib(AT_FDCWD, file.c_str()), 0x26u);
  EXPECT_EQ(ReadDosAttrib(folder, "f.txt"), 0x26u);
  XattrCalls& calls = HostXattrCalls();
  const XattrCalls host = calls;
  calls.getAt = [](int, const char*, const char*, void*, size_t) -> ssize_t {
    errno = ENOSYS;
    return -1;
  };
  EXPECT_EQ(ReadDosAttrib(folder, "f.txt"), 0x26u) << "through the folder's /proc link";
  calls = host;
  EXPECT_EQ(ReadDosAttrib(folder, "missing"), std::nullopt);
  ::close(folder);
}

}  // namespace
}  // namespace machine::hostfs
