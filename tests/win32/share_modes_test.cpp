// Share modes among the machine's opens: CreateFileA against CreateFileA, and the copy, move and
// delete of a file that is open.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "machine/win32/kernel32/share_table.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

constexpr uint32_t R = 0x80000000, W = 0x40000000, RW = R | W, DEL = 0x00010000;
constexpr uint32_t SR = 1, SW = 2, SD = 4, SRW = SR | SW, SALL = SR | SW | SD;
constexpr uint32_t OPEN_EXISTING = 3;
constexpr uint32_t kFailed = platform::INVALID_HANDLE_VALUE;

class ShareModes : public test::Win32Test {
 protected:
  ShareModes() { temp.File("held.txt", "held"); }
  uint32_t Open(std::string_view name, uint32_t access, uint32_t share) {
    return Call("kernel32", "CreateFileA", {Text(name), access, share, 0, OPEN_EXISTING, 0, 0});
  }
  void Close(uint32_t handle) { EXPECT_EQ(Call("kernel32", "CloseHandle", {handle}), 1u); }
};

// Source: Microsoft, "Creating and Opening Files" (the table of a first and a second
// CreateFile's access and share mode), and the conformance cases of CreateFile's share modes.
TEST_F(ShareModes, SecondOpenAgainstTheFirst) {
  struct Case {
    uint32_t firstAccess, firstShare, secondAccess, secondShare;
    bool opens;
  } cases[] = {
      {R, 0, R, SALL, false},   // nothing shared: no second open
      {R, SR, R, SR, true},     // read shared, read asked, first's read shared
      {R, SR, W, SRW, false},   // write not shared
      {R, SR, R, SW, false},    // the second does not share the first's reading
      {R, SW, W, SR, true},     // write shared; the second shares the first's read
      {R, SW, R, SALL, false},  // read not shared
      {R, SRW, RW, SR, true},     {W, SR, R, SW, true},
      {W, SR, R, SR, false},  // the second does not share the first's writing
      {W, SW, W, SW, true},       {RW, SRW, RW, SRW, true},
      {RW, SRW, R, SR, false},    {R, SALL, DEL, SALL, true},
      {R, SRW, DEL, SALL, false},  // delete not shared
      {DEL, SALL, R, SRW, false},  // the second does not share the first's delete
      {0, 0, RW, 0, true},         // no data access: neither asks nor holds any
      {R, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    const uint32_t first = Open("T:\\held.txt", c.firstAccess, c.firstShare);
    ASSERT_NE(first, kFailed);
    env.lastError = 0;
    const uint32_t second = Open("t:\\HELD.TXT", c.secondAccess, c.secondShare);
    const std::string row = std::to_string(c.firstAccess) + "/" + std::to_string(c.firstShare) +
                            " then " + std::to_string(c.secondAccess) + "/" +
                            std::to_string(c.secondShare);
    EXPECT_EQ(second != kFailed, c.opens) << row;
    EXPECT_EQ(env.lastError, c.opens ? ERROR_SUCCESS : ERROR_SHARING_VIOLATION) << row;
    if (second != kFailed) Close(second);
    Close(first);
  }
  EXPECT_EQ(env.shares.OpenFiles(), 0u) << "every close leaves the table";
}

// Source: public conformance cases of CopyFileA, MoveFileA and DeleteFileA on open files;
// Microsoft's DeleteFile page ("If an application attempts to delete a file that has other
// handles open for normal I/O or as a memory-mapped file, the function fails with
// ERROR_SHARING_VIOLATION" unless they share deletion).
TEST_F(ShareModes, CopyMoveAndDeleteOfAnOpenFile) {
  temp.File("other.txt", "other");
  struct Case {
    const char* what;
    uint32_t access, share;
    std::string_view function;
    std::vector<std::string_view> names;  // then failIfExists 0 for CopyFileA
    bool succeeds;
  } cases[] = {
      {"delete, held without delete sharing", R, SRW, "DeleteFileA", {"T:\\held.txt"}, false},
      {"delete, held sharing delete", R, SALL, "DeleteFileA", {"T:\\held.txt"}, true},
      {"move, held without delete sharing", R, SRW, "MoveFileA", {"T:\\held.txt", "T:\\m"}, false},
      {"move, held sharing delete", RW, SALL, "MoveFileA", {"T:\\held.txt", "T:\\m"}, true},
      {"copy from a writer sharing read", W, SRW, "CopyFileA", {"T:\\held.txt", "T:\\c"}, true},
      {"copy from a writer sharing nothing", W, 0, "CopyFileA", {"T:\\held.txt", "T:\\c"}, false},
      {"copy onto a writer", W, SR, "CopyFileA", {"T:\\other.txt", "T:\\held.txt"}, false},
      {"copy onto a reader sharing all",
       R,
       SALL,
       "CopyFileA",
       {"T:\\other.txt", "T:\\held.txt"},
       true},
  };
  for (const Case& c : cases) {
    temp.File("held.txt", "held");
    const uint32_t held = Open("T:\\held.txt", c.access, c.share);
    ASSERT_NE(held, kFailed) << c.what;
    std::vector<uint32_t> args;
    for (const std::string_view name : c.names) args.push_back(Text(name));
    if (c.function == "CopyFileA") args.push_back(0);
    env.lastError = 0;
    EXPECT_EQ(Call("kernel32", c.function, args), c.succeeds ? 1u : 0u) << c.what;
    if (!c.succeeds) {
      EXPECT_EQ(env.lastError, ERROR_SHARING_VIOLATION) << c.what;
      EXPECT_TRUE(std::filesystem::exists(temp.Host("held.txt"))) << c.what;
    }
    Close(held);
    std::filesystem::remove(temp.Host("m"));
    std::filesystem::remove(temp.Host("c"));
  }
}

// Source: Microsoft's CreateFile page (FILE_FLAG_DELETE_ON_CLOSE: "the file is to be deleted
// immediately after all of its handles are closed"; later opens need FILE_SHARE_DELETE) and the
// public conformance cases of delete on close.
TEST_F(ShareModes, DeleteOnCloseAtTheLastClose) {
  constexpr uint32_t FILE_FLAG_DELETE_ON_CLOSE = 0x04000000, CREATE_ALWAYS = 2;
  const auto OpenDeleting = [&](std::string_view name, uint32_t share, uint32_t disposition) {
    return Call("kernel32", "CreateFileA",
                {Text(name), RW, share, 0, disposition, FILE_FLAG_DELETE_ON_CLOSE, 0});
  };
  struct Case {
    const char* what;
    uint32_t firstShare;     // of a plain open made first, 0 for none
    uint32_t deletingShare;  // of the open that deletes on close
    uint32_t disposition;
    bool opens, deleted;
    uint32_t error;
  } cases[] = {
      {"alone, made new", 0, 0, CREATE_ALWAYS, true, true, ERROR_SUCCESS},
      {"alone, existing", 0, SALL, OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {"after an open sharing delete", SALL, SALL, OPEN_EXISTING, true, true, ERROR_SUCCESS},
      {"after an open not sharing delete", SRW, SALL, OPEN_EXISTING, false, false,
       ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    temp.File("doomed.txt", "doomed");
    const uint32_t first = c.firstShare != 0 ? Open("T:\\doomed.txt", R, c.firstShare) : 0;
    env.lastError = 0xDEAD;
    const uint32_t deleting = OpenDeleting("T:\\doomed.txt", c.deletingShare, c.disposition);
    EXPECT_EQ(deleting != kFailed, c.opens) << c.what;
    EXPECT_EQ(env.lastError, c.disposition == CREATE_ALWAYS ? ERROR_ALREADY_EXISTS : c.error)
        << c.what;
    if (deleting != kFailed) {
      EXPECT_EQ(Open("T:\\doomed.txt", R, SALL), kFailed) << c.what << ": delete pending";
      EXPECT_EQ(env.lastError, ERROR_ACCESS_DENIED) << c.what;
      Close(deleting);
    }
    EXPECT_EQ(std::filesystem::exists(temp.Host("doomed.txt")), !c.deleted || first != 0)
        << c.what << ": the last close deletes";
    if (first != 0) Close(first);
    EXPECT_EQ(std::filesystem::exists(temp.Host("doomed.txt")), !c.deleted) << c.what;
  }
  chmod(temp.Host("doomed.txt").c_str(), 0444);
  EXPECT_EQ(OpenDeleting("T:\\doomed.txt", SALL, OPEN_EXISTING), kFailed) << "read-only";
  EXPECT_EQ(env.lastError, ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace machine::win32
