// Handles name a live object of one kind: closed, never given and foreign handles are rejected,
// by the table and by the functions that take them.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "machine/win32/handle_table.h"
#include "machine/win32/kernel32/kernel_objects.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

class Dummy : public Object<HandleKind::Pen> {};

TEST(HandleTable, StaleHandlesStayRejectedWhenTheSlotIsReused) {
  HandleTable table;
  const uint32_t first = table.Add(std::make_unique<Dummy>());
  ASSERT_NE(first, 0u);
  EXPECT_NE(table.Get<Dummy>(first), nullptr);
  EXPECT_TRUE(table.Close(first, {HandleKind::Pen}));
  EXPECT_FALSE(table.Close(first, {HandleKind::Pen}));

  const uint32_t second = table.Add(std::make_unique<Dummy>());
  EXPECT_NE(second, first);
  EXPECT_EQ(table.Get<Dummy>(first), nullptr);
  EXPECT_NE(table.Get<Dummy>(second), nullptr);
  EXPECT_EQ(table.Count(), 1u);
}

TEST(HandleTable, WrongKindAndMadeUpValuesAreRejected) {
  HandleTable table;
  const uint32_t pen = table.Add(std::make_unique<Dummy>());
  EXPECT_EQ(table.Get<FindObject>(pen), nullptr);
  EXPECT_FALSE(table.Close(pen, {HandleKind::File, HandleKind::Find}));
  EXPECT_NE(table.Get<Dummy>(pen), nullptr) << "a refused close leaves the handle live";
  for (uint32_t made : {0u, pen + 1, pen + 4, pen ^ 0x40000u, 0xFFFFFFFFu, 0xFFFFFFFEu}) {
    EXPECT_EQ(table.Find(made), nullptr) << std::hex << made;
  }
}

TEST(HandleTable, HandlesAreNeverZeroOrPseudoHandles) {
  HandleTable table;
  for (int i = 0; i < 5000; ++i) {
    const uint32_t h = table.Add(std::make_unique<Dummy>());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(h % 4, 0u);
    ASSERT_LT(h, kCurrentThreadHandle);
    if (i % 2 == 0) table.Close(h, {HandleKind::Pen});
  }
}

using HandleFunctions = test::Win32Test;

TEST_F(HandleFunctions, FunctionsRejectForeignAndClosedHandles) {
  temp.File("a.txt", "data");
  const uint32_t find = Call("kernel32", "FindFirstFileA", {Text("T:\\*"), Buffer(318)});
  const uint32_t window = test::FakeWindows::kWindow;
  const uint32_t dc = Call("user32", "GetDC", {window});
  const uint32_t pen = Call("gdi32", "CreatePen", {0, 1, 0});
  const uint32_t file =
      Call("kernel32", "CreateFileA", {Text("T:\\a.txt"), 0x80000000, 1, 0, 3, 0x80, 0});
  ASSERT_NE(find, platform::INVALID_HANDLE_VALUE);
  ASSERT_NE(dc, 0u);
  ASSERT_NE(pen, 0u);
  ASSERT_NE(file, platform::INVALID_HANDLE_VALUE);
  const uint32_t closedFile =
      Call("kernel32", "CreateFileA", {Text("T:\\a.txt"), 0x80000000, 1, 0, 3, 0x80, 0});
  ASSERT_EQ(Call("kernel32", "CloseHandle", {closedFile}), 1u);

  struct Case {
    const char* what;
    std::string_view module, name;
    std::vector<uint32_t> args;
  };
  const std::vector<Case> cases = {
      {"CloseHandle of a search", "kernel32", "CloseHandle", {find}},
      {"CloseHandle of a pen", "kernel32", "CloseHandle", {pen}},
      {"CloseHandle of a closed file", "kernel32", "CloseHandle", {closedFile}},
      {"FindClose of a file", "kernel32", "FindClose", {file}},
      {"FindNextFile of a file", "kernel32", "FindNextFileA", {file, Buffer(318)}},
      {"ReadFile of a search", "kernel32", "ReadFile", {find, Buffer(4), 4, Buffer(4), 0}},
      {"ReadFile of a closed file",
       "kernel32",
       "ReadFile",
       {closedFile, Buffer(4), 4, Buffer(4), 0}},
      {"GetExitCodeProcess of a file", "kernel32", "GetExitCodeProcess", {file, Buffer(4)}},
      {"DeleteObject of a device context", "gdi32", "DeleteObject", {dc}},
      {"SelectObject of a file into a DC", "gdi32", "SelectObject", {dc, file}},
      {"ReleaseDC of a pen", "user32", "ReleaseDC", {window, pen}},
      {"ReleaseDC with another window", "user32", "ReleaseDC", {window + 4, dc}},
      {"PolyBezier on a pen", "gdi32", "PolyBezier", {pen, Buffer(32), 4}},
  };
  for (const Case& c : cases) {
    env.lastError = 0;
    EXPECT_EQ(Call(c.module, c.name, c.args), 0u) << c.what;
    EXPECT_EQ(env.lastError, ERROR_INVALID_HANDLE) << c.what;
  }
  env.lastError = 0;
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {file, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(env.lastError, ERROR_INVALID_HANDLE);
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {find, 0, 0, 0}), 0xFFFFFFFFu);
  EXPECT_EQ(Call("kernel32", "GetFileSize", {pen, 0}), 0xFFFFFFFFu);

  // Every handle that was refused is still good for its own kind.
  EXPECT_EQ(Call("kernel32", "FindClose", {find}), 1u);
  EXPECT_EQ(Call("kernel32", "CloseHandle", {file}), 1u);
  EXPECT_EQ(Call("user32", "ReleaseDC", {window, dc}), 1u);
  EXPECT_EQ(Call("gdi32", "DeleteObject", {pen}), 1u);
}

TEST_F(HandleFunctions, PseudoHandlesOfTheCallingProcess) {
  const uint32_t self = Call("kernel32", "GetCurrentProcess", {});
  const uint32_t thread = Call("kernel32", "GetCurrentThread", {});
  EXPECT_EQ(self, 0xFFFFFFFFu);
  EXPECT_EQ(thread, 0xFFFFFFFEu);
  EXPECT_EQ(Call("kernel32", "GetCurrentProcessId", {}), static_cast<uint32_t>(getpid()));
  const uint32_t code = Buffer(4);
  EXPECT_EQ(Call("kernel32", "GetExitCodeProcess", {self, code}), 1u);
  EXPECT_EQ(Load<uint32_t>(code), 259u);                                // STILL_ACTIVE
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {self, 1}), 258u);  // WAIT_TIMEOUT
  EXPECT_EQ(Call("kernel32", "WaitForSingleObject", {thread, 0xFFFFFFFF}), 0xFFFFFFFFu);
  EXPECT_EQ(env.lastError, ERROR_POSSIBLE_DEADLOCK);
  EXPECT_EQ(Call("kernel32", "CloseHandle", {self}), 1u);
  EXPECT_EQ(Call("kernel32", "CloseHandle", {thread}), 1u);
}

// Source: Microsoft's "Kernel object handles" notes and the public conformance cases of
// WaitForSingleObject and CloseHandle with a handle's low two bits set: a kernel handle's tag
// bits are ignored; a GDI handle is no kernel handle and is taken whole.
TEST_F(HandleFunctions, KernelHandlesIgnoreTheirLowTwoBits) {
  temp.File("a.txt", "data");
  std::filesystem::copy_file("/usr/bin/true", temp.Host("true"));
  platform::STARTUPINFO si{};
  si.cb = sizeof si;
  const uint32_t pi = Buffer(sizeof(platform::PROCESS_INFORMATION), 0);
  ASSERT_EQ(
      Call("kernel32", "CreateProcessA", {Text("T:\\true"), 0, 0, 0, 0, 0, 0, 0, Record(si), pi}),
      1u);
  const auto process = Load<platform::PROCESS_INFORMATION>(pi);
  const uint32_t file =
      Call("kernel32", "CreateFileA", {Text("T:\\a.txt"), 0x80000000, 1, 0, 3, 0, 0});
  const uint32_t find = Call("kernel32", "FindFirstFileA", {Text("T:\\*"), Buffer(318)});
  const uint32_t pen = Call("gdi32", "CreatePen", {0, 1, 0});
  struct Case {
    const char* what;
    std::string_view module, name;
    std::vector<uint32_t> args;
    uint32_t result;
  } cases[] = {
      {"wait on process | 1", "kernel32", "WaitForSingleObject", {process.hProcess | 1, 10000}, 0},
      {"wait on thread | 3", "kernel32", "WaitForSingleObject", {process.hThread | 3, 10000}, 0},
      {"read file | 2", "kernel32", "ReadFile", {file | 2, Buffer(4), 4, Buffer(4), 0}, 1},
      {"next of search | 1", "kernel32", "FindNextFileA", {find | 1, Buffer(318)}, 1},
      {"delete pen | 1", "gdi32", "DeleteObject", {pen | 1}, 0},
      {"close file | 3", "kernel32", "CloseHandle", {file | 3}, 1},
      {"close process | 2", "kernel32", "CloseHandle", {process.hProcess | 2}, 1},
      {"close thread | 1", "kernel32", "CloseHandle", {process.hThread | 1}, 1},
      {"close search | 1", "kernel32", "FindClose", {find | 1}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.module, c.name, c.args), c.result) << c.what;
  EXPECT_EQ(Call("gdi32", "DeleteObject", {pen}), 1u) << "the whole handle still names the pen";
}

}  // namespace
}  // namespace machine::win32
