// CreateFileA and the functions on open host files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "machine/win32/kernel32/time_conversions.h"
#include "tests/win32/win32_fixture.h"

namespace machine::win32 {
namespace {

constexpr uint32_t GENERIC_READ = 0x80000000;
constexpr uint32_t GENERIC_WRITE = 0x40000000;
constexpr uint32_t RW = GENERIC_READ | GENERIC_WRITE;
constexpr uint32_t CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4,
                   TRUNCATE_EXISTING = 5;
constexpr uint32_t kFailed = platform::INVALID_HANDLE_VALUE;
constexpr uint32_t kStale = 0xDEAD;  // a last error left from before

class OpenFiles : public test::Win32Test {
 protected:
  OpenFiles() {
    temp.File("old.txt", "0123456789");
    temp.File("locked.txt", "keep");
    chmod(temp.Host("locked.txt").c_str(), 0444);
    temp.Folder("folder");
  }
  uint32_t Open(std::string_view name, uint32_t access, uint32_t disposition, uint32_t flags = 0) {
    return Call("kernel32", "CreateFileA", {Text(name), access, 3, 0, disposition, flags, 0});
  }
  std::string HostText(const std::string& rel) {
    std::ifstream in(temp.Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  uint32_t Write(uint32_t file, std::string_view data) {
    const uint32_t done = Buffer(4);
    EXPECT_EQ(Call("kernel32", "WriteFile",
                   {file, Text(data), static_cast<uint32_t>(data.size()), done, 0}),
              1u);
    return Load<uint32_t>(done);
  }
  std::string Read(uint32_t file, uint32_t count) {
    const uint32_t buffer = Buffer(count + 1, 0), done = Buffer(4);
    EXPECT_EQ(Call("kernel32", "ReadFile", {file, buffer, count, done, 0}), 1u);
    std::string out(Load<uint32_t>(done), '\0');
    space.View().ReadLinear(buffer, out.data(), static_cast<uint32_t>(out.size()));
    return out;
  }
};

TEST_F(OpenFiles, WriteSeekReadRoundTrip) {
  const uint32_t file = Open("T:\\new file.dat", RW, CREATE_NEW);
  ASSERT_NE(file, kFailed);
  EXPECT_EQ(Write(file, "hello, world"), 12u);
  EXPECT_EQ(Call("kernel32", "FlushFileBuffers", {file}), 1u);
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, 7, 0, 0}), 7u);
  EXPECT_EQ(Read(file, 100), "world");
  EXPECT_EQ(Read(file, 100), "") << "at the end: success with nothing";
  const uint32_t back = static_cast<uint32_t>(-5);
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, back, 0, 2}), 7u);  // FILE_END
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, 2, 0, 1}), 9u);     // FILE_CURRENT
  EXPECT_EQ(Read(file, 2), "rl");
  const uint32_t high = Buffer(4);
  EXPECT_EQ(Call("kernel32", "GetFileSize", {file, high}), 12u);
  EXPECT_EQ(Load<uint32_t>(high), 0u);
  EXPECT_EQ(Call("kernel32", "CloseHandle", {file}), 1u);
  EXPECT_EQ(HostText("new file.dat"), "hello, world");
}

// A handle queries its own file after the name is renamed or deleted on the host, a query-only
// handle (no access asked for) as well as a reading one.
TEST_F(OpenFiles, NulReadsNothingAndTakesEveryWrite) {
  for (const std::string_view name : {"NUL", "t:\\folder\\nul.txt", "nul:"}) {
    env.lastError = kStale;
    const uint32_t nul = Open(name, RW, OPEN_EXISTING);
    ASSERT_NE(nul, kFailed) << name;
    EXPECT_EQ(env.lastError, ERROR_SUCCESS) << name;
    EXPECT_EQ(Write(nul, "gone"), 4u) << name;
    EXPECT_EQ(Read(nul, 16), "") << name;
    EXPECT_EQ(Call("kernel32", "CloseHandle", {nul}), 1u);
  }
  EXPECT_FALSE(std::filesystem::exists(temp.Host("folder/nul.txt"))) << "no host file made";
  EXPECT_EQ(Open("COM1", RW, OPEN_EXISTING), kFailed) << "no port behind it";
  EXPECT_EQ(env.lastError, ERROR_FILE_NOT_FOUND);

  temp.File("folder/nul", "host");  // a host file of that name, reached as Windows allows
  const uint32_t file = Open("\\\\?\\T:\\folder\\nul", RW, OPEN_EXISTING);
  ASSERT_NE(file, kFailed);
  EXPECT_EQ(Read(file, 16), "host");
  EXPECT_EQ(Call("kernel32", "CloseHandle", {file}), 1u);
}

TEST_F(OpenFiles, AHandleStaysWithItsFileWhenTheNameGoes) {
  for (const uint32_t access : {uint32_t{0}, GENERIC_READ}) {
    temp.File("named.txt", "0123456789");
    const uint32_t file = Open("T:\\named.txt", access, OPEN_EXISTING);
    ASSERT_NE(file, kFailed) << access;
    std::filesystem::rename(temp.Host("named.txt"), temp.Host("renamed.txt"));
    temp.File("named.txt", "other");
    EXPECT_EQ(Call("kernel32", "GetFileSize", {file, 0}), 10u) << access;
    std::filesystem::remove(temp.Host("renamed.txt"));
    EXPECT_EQ(Call("kernel32", "GetFileSize", {file, 0}), 10u) << access;
    EXPECT_EQ(Call("kernel32", "CloseHandle", {file}), 1u);
  }
}

TEST_F(OpenFiles, LargePositionsTakeTheHighWord) {
  const uint32_t file = Open("T:\\sparse", RW, CREATE_NEW);
  const uint32_t high = Record(uint32_t{1});
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, 0x10, high, 0}), 0x10u);
  EXPECT_EQ(Load<uint32_t>(high), 1u);
  EXPECT_EQ(Write(file, "x"), 1u);
  const uint32_t sizeHigh = Buffer(4);
  EXPECT_EQ(Call("kernel32", "GetFileSize", {file, sizeHigh}), 0x11u);
  EXPECT_EQ(Load<uint32_t>(sizeHigh), 1u);

  env.lastError = 0;
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, 0, 0, 2}), 0xFFFFFFFFu)
      << "past 4 GiB without a high word";
  EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, static_cast<uint32_t>(-1), 0, 0}),
            0xFFFFFFFFu);
  EXPECT_EQ(env.lastError, ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(Call("kernel32", "SetFilePointer", {file, 0, 0, 7}), 0xFFFFFFFFu);
  EXPECT_EQ(env.lastError, ERROR_INVALID_PARAMETER);
  Call("kernel32", "CloseHandle", {file});
}

// Source: Microsoft's CreateFile page (ERROR_ALREADY_EXISTS for CREATE_ALWAYS and OPEN_ALWAYS on
// an existing file, else 0 on success) and the public conformance cases of its dispositions.
TEST_F(OpenFiles, Dispositions) {
  struct Case {
    std::string_view name;
    uint32_t access, disposition;
    bool opens;
    uint32_t error;            // the last error afterwards
    std::string_view content;  // of old.txt afterwards, when it is the file
  } cases[] = {
      {"T:\\old.txt", RW, CREATE_NEW, false, ERROR_FILE_EXISTS, "0123456789"},
      {"T:\\old.txt", GENERIC_READ, OPEN_EXISTING, true, 0, "0123456789"},
      {"T:\\old.txt", RW, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "0123456789"},
      {"T:\\absent1", RW, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
      {"T:\\absent2", RW, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
      {"T:\\absent3", RW, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
      {"T:\\none\\x", RW, CREATE_NEW, false, ERROR_PATH_NOT_FOUND, ""},
      {"T:\\locked.txt", GENERIC_WRITE, OPEN_EXISTING, false, ERROR_ACCESS_DENIED, ""},
      {"T:\\locked.txt", GENERIC_READ, CREATE_ALWAYS, false, ERROR_ACCESS_DENIED, ""},
      {"T:\\folder", GENERIC_READ, OPEN_EXISTING, false, ERROR_ACCESS_DENIED, ""},
      {"T:\\old.txt", GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER,
       "0123456789"},
      {"T:\\old.txt", GENERIC_READ, 9, false, ERROR_INVALID_PARAMETER, "0123456789"},
      {"T:\\old.txt", 0, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},  // query only, emptied
      {"T:\\old.txt", GENERIC_WRITE, TRUNCATE_EXISTING, true, 0, ""},
  };
  for (const Case& c : cases) {
    env.lastError = kStale;  // success sets it too
    const uint32_t file = Open(c.name, c.access, c.disposition);
    EXPECT_EQ(file != kFailed, c.opens) << c.name << " " << c.disposition;
    EXPECT_EQ(env.lastError, c.error) << c.name << " " << c.disposition;
    if (file != kFailed) Call("kernel32", "CloseHandle", {file});
    if (c.name == "T:\\old.txt") {
      EXPECT_EQ(HostText("old.txt"), c.content) << c.disposition;
    }
  }
  EXPECT_NE(Open("T:\\made to query", 0, CREATE_NEW), kFailed);
  EXPECT_EQ(Call("kernel32", "GetFileAttributesA", {Text("T:\\made to query")}), 0x20u);
  EXPECT_EQ(Open("T:\\made read-only", RW, CREATE_NEW, 0x01) != kFailed, true);
  EXPECT_EQ(Call("kernel32", "GetFileAttributesA", {Text("T:\\made read-only")}), 0x21u);
  EXPECT_EQ(Open("T:\\old.txt", GENERIC_READ, OPEN_EXISTING) != kFailed, true);
  EXPECT_EQ(Call("kernel32", "CreateFileA", {kBad, RW, 0, 0, OPEN_EXISTING, 0, 0}), kFailed);
  EXPECT_EQ(env.lastError, ERROR_NOACCESS);
}

// Source: Microsoft's CreateFile page ("To open a directory using CreateFile, specify the
// FILE_FLAG_BACKUP_SEMANTICS flag") and the public conformance cases of folders opened as
// files.
TEST_F(OpenFiles, FoldersOpenWithBackupSemantics) {
  constexpr uint32_t BACKUP = 0x02000000;
  struct Case {
    uint32_t access, disposition, flags;
    bool opens;
    uint32_t error;
  } cases[] = {
      {GENERIC_READ, OPEN_EXISTING, BACKUP, true, ERROR_SUCCESS},
      {RW, OPEN_EXISTING, BACKUP, true, ERROR_SUCCESS},
      {0, OPEN_EXISTING, BACKUP, true, ERROR_SUCCESS},
      {GENERIC_READ, OPEN_ALWAYS, BACKUP, true, ERROR_ALREADY_EXISTS},
      {GENERIC_READ, OPEN_EXISTING, 0, false, ERROR_ACCESS_DENIED},
      {RW, CREATE_NEW, BACKUP, false, ERROR_ALREADY_EXISTS},
      {RW, CREATE_NEW, 0, false, ERROR_ALREADY_EXISTS},
      {RW, CREATE_ALWAYS, BACKUP, false, ERROR_ACCESS_DENIED},
      {RW, TRUNCATE_EXISTING, BACKUP, false, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    env.lastError = kStale;
    const uint32_t folder = Open("T:\\folder", c.access, c.disposition, c.flags);
    const std::string row = std::to_string(c.access) + "/" + std::to_string(c.disposition) + "/" +
                            std::to_string(c.flags);
    EXPECT_EQ(folder != kFailed, c.opens) << row;
    EXPECT_EQ(env.lastError, c.error) << row;
    if (folder != kFailed) {
      EXPECT_EQ(Call("kernel32", "CloseHandle", {folder}), 1u);
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(temp.Host("folder")));
}

// Source: Microsoft's ReadFile and WriteFile pages ("sets this value to zero before doing any
// work or error checking") and the public conformance cases of WriteFile with a null buffer.
TEST_F(OpenFiles, AccessAndPointersAreChecked) {
  const uint32_t reader = Open("T:\\old.txt", GENERIC_READ, OPEN_EXISTING);
  const uint32_t writer = Open("T:\\old.txt", GENERIC_WRITE, OPEN_EXISTING);
  const uint32_t done = Buffer(4);
  struct Case {
    const char* what;
    std::string_view name;
    std::vector<uint32_t> args;
    uint32_t error;
  } cases[] = {
      {"write through a reader", "WriteFile", {reader, Text("x"), 1, done, 0}, ERROR_ACCESS_DENIED},
      {"read through a writer", "ReadFile", {writer, Buffer(4), 4, done, 0}, ERROR_ACCESS_DENIED},
      {"flush a reader", "FlushFileBuffers", {reader}, ERROR_ACCESS_DENIED},
      {"set times through a reader", "SetFileTime", {reader, 0, 0, Buffer(8)}, ERROR_ACCESS_DENIED},
      {"read into bad memory", "ReadFile", {reader, kBad, 4, done, 0}, ERROR_NOACCESS},
      {"read past mapped memory", "ReadFile", {reader, AtEnd(4), 8, done, 0}, ERROR_NOACCESS},
      {"no count", "ReadFile", {reader, Buffer(4), 4, 0, 0}, ERROR_NOACCESS},
      {"write from bad memory", "WriteFile", {writer, kBad, 4, done, 0}, ERROR_NOACCESS},
      {"write from no buffer", "WriteFile", {writer, 0, 4, done, 0}, ERROR_INVALID_USER_BUFFER},
      {"read a closed handle", "ReadFile", {0x1234, Buffer(4), 4, done, 0}, ERROR_INVALID_HANDLE},
      {"write a closed handle", "WriteFile", {0x1234, Text("x"), 1, done, 0}, ERROR_INVALID_HANDLE},
      {"time into bad memory", "GetFileTime", {reader, 0, 0, kBad}, ERROR_NOACCESS},
  };
  for (const Case& c : cases) {
    env.lastError = 0;
    space.View().StoreLinear(done, uint32_t{0xCCCCCCCC});
    EXPECT_EQ(Call("kernel32", c.name, c.args), 0u) << c.what;
    EXPECT_EQ(env.lastError, c.error) << c.what;
    if (std::find(c.args.begin(), c.args.end(), done) != c.args.end()) {
      EXPECT_EQ(Load<uint32_t>(done), 0u) << c.what << ": the count is emptied first";
    }
  }
  EXPECT_EQ(HostText("old.txt"), "0123456789") << "nothing was written";

  // With an OVERLAPPED, a synchronous handle reads at its offset and the count may be left out.
  const uint32_t overlapped = Record(std::array<uint32_t, 5>{0, 0, 6, 0, 0});
  const uint32_t buffer = Buffer(4, 0);
  EXPECT_EQ(Call("kernel32", "ReadFile", {reader, buffer, 3, 0, overlapped}), 1u);
  EXPECT_EQ(StringAt(buffer).substr(0, 3), "678");
  EXPECT_EQ(Read(reader, 1), "9") << "the pointer follows the data";
  Call("kernel32", "CloseHandle", {reader});
  Call("kernel32", "CloseHandle", {writer});
}

TEST_F(OpenFiles, FileTimesRoundTripWithAnOddSecond) {
  const uint32_t file = Open("T:\\old.txt", RW, OPEN_EXISTING);
  // 2021-03-14 15:09:27.1234567 UTC.
  const uint64_t written = 0x1d718e4067db230 + 4567;
  const uint64_t accessed = written - 36000000000;  // an hour before
  EXPECT_EQ(Call("kernel32", "SetFileTime",
                 {file, 0, Record(FileTimeOfTicks(accessed)), Record(FileTimeOfTicks(written))}),
            1u);
  const uint32_t a = Buffer(8), w = Buffer(8), c = Buffer(8);
  EXPECT_EQ(Call("kernel32", "GetFileTime", {file, c, a, w}), 1u);
  EXPECT_EQ(Ticks(Load<platform::FILETIME>(w)), written);
  EXPECT_EQ(Ticks(Load<platform::FILETIME>(a)), accessed);
  EXPECT_NE(Ticks(Load<platform::FILETIME>(c)), 0u);

  // A zero time is left as it is.
  EXPECT_EQ(Call("kernel32", "SetFileTime", {file, 0, 0, Record(FileTimeOfTicks(0))}), 1u);
  EXPECT_EQ(Call("kernel32", "GetFileTime", {file, 0, 0, w}), 1u);
  EXPECT_EQ(Ticks(Load<platform::FILETIME>(w)), written);
  Call("kernel32", "CloseHandle", {file});

  struct stat st;
  ASSERT_EQ(stat(temp.Host("old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec % 60, 27);
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
}

}  // namespace
}  // namespace machine::win32
