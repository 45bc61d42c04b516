#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "dos_fixture.h"
#include "platform/fault.h"

namespace dos_test {
namespace {

using Entry = std::pair<std::string, int>;  // name, attribute byte
using Entries = std::vector<Entry>;

// 2001-02-03 04:05:06 local time.
constexpr platform::DateTimeRec kReadmeTime{2001, 2, 3, 4, 5, 6};

class FindTest : public DosTest {
 protected:
  void SetUp() override {
    const std::string readme = driveD.File("README.TXT", "hello");
    std::tm local{};
    local.tm_year = kReadmeTime.Year - 1900;
    local.tm_mon = kReadmeTime.Month - 1;
    local.tm_mday = kReadmeTime.Day;
    local.tm_hour = kReadmeTime.Hour;
    local.tm_min = kReadmeTime.Minute;
    local.tm_sec = kReadmeTime.Second;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, readme.c_str(), times, 0), 0);
    chmod(driveD.File("readonly.txt").c_str(), 0444);
    driveD.File(".hidden");
    // 4 GiB + 5 bytes, sparse: only the low 32 bits of the size are reported.
    ASSERT_EQ(truncate(driveD.File("BIG.DAT").c_str(), (int64_t{1} << 32) + 5), 0);
    driveD.File("SUB/A.C");
    driveD.File("SUB/B.H");
    chmod(driveD.Folder("RODIR").c_str(), 0555);
    driveD.File("LONG/Long File Name.text");
  }

  // Every entry of a search, sorted; the status after the last FindNext16 in `endStatus`.
  Entries List(std::string_view pattern, uint16_t mask, uint16_t* endStatus = nullptr) {
    const platform::FarPtr rec = NewRecord();
    Entries out;
    for (dos.FindFirst16(Text(pattern), mask, rec); dos.SearchStatus == 0; dos.FindNext16(rec)) {
      const platform::DosSearchRec r = Record(rec);
      out.emplace_back(r.Name, r.Attr);
      if (out.size() > 100) break;  // a search that never ends
    }
    if (endStatus != nullptr) *endStatus = dos.SearchStatus;
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string HiddenAlias() {
    for (const Entry& e : List("D:\\*.*", 0x02))
      if (e.second == 0x22) return e.first;
    ADD_FAILURE() << "no hidden entry";
    return "";
  }
};

Entries Sorted(Entries e) {
  std::sort(e.begin(), e.end());
  return e;
}

TEST_F(FindTest, AttributeMaskAndPatternSelectEntries) {
  const std::string hidden = HiddenAlias();
  const Entries plain = {{"BIG.DAT", 0x20}, {"README.TXT", 0x20}, {"READONLY.TXT", 0x21}};
  Entries withDirs = plain;
  withDirs.insert(withDirs.end(), {{"LONG", 0x10}, {"RODIR", 0x11}, {"SUB", 0x10}});
  Entries withHidden = plain;
  withHidden.push_back({hidden, 0x22});
  Entries all = withDirs;
  all.push_back({hidden, 0x22});
  struct Case {
    const char* pattern;
    uint16_t mask;
    Entries expected;
  };
  const Case cases[] = {
      {"D:\\*.*", 0x00, plain},
      {"*.*", 0x20, plain},  // the archive bit asks for nothing more
      {"D:\\*.*", 0x10, withDirs},
      {"D:\\*.*", 0x02, withHidden},
      {"D:\\*.*", 0x3F, all},
      {"D:\\*.*", 0x08, {}},          // the volume label alone: drives have none
      {"D:\\*.*", 0x0110, withDirs},  // only the low byte is the mask
      {"d:\\*.txt", 0x00, {{"README.TXT", 0x20}, {"READONLY.TXT", 0x21}}},
      {"D:\\READ?E.TXT", 0x00, {{"README.TXT", 0x20}}},
      {"D:\\R*", 0x10, {{"RODIR", 0x11}}},  // no extension in the pattern: none in the name
      {"D:\\README.TXTX", 0x00, {{"README.TXT", 0x20}}},  // fields cut to 8 and 3
      {"D:\\READONLYXYZ.TXT", 0x00, {{"READONLY.TXT", 0x21}}},
      {"D:\\SUB", 0x10, {{"SUB", 0x10}}},
      {"D:\\SUB", 0x00, {}},
      {"D:\\SUB\\*.*", 0x10, {{".", 0x10}, {"..", 0x10}, {"A.C", 0x20}, {"B.H", 0x20}}},
      {"D:\\SUB\\*.*", 0x00, {{"A.C", 0x20}, {"B.H", 0x20}}},
      {"D:/sub/*.c", 0x00, {{"A.C", 0x20}}},
  };
  for (const Case& c : cases) {
    uint16_t end = 0;
    EXPECT_EQ(List(c.pattern, c.mask, &end), Sorted(c.expected)) << c.pattern << " " << c.mask;
    EXPECT_EQ(end, c.expected.empty() ? 2 : 18) << c.pattern << " " << c.mask;
  }
}

TEST_F(FindTest, FailuresSetTheDosError) {
  struct Case {
    const char* pattern;
    uint16_t status;
  };
  const Case cases[] = {
      {"D:\\*.XYZ", 2},
      {"D:\\NOPE\\*.*", 3},
      {"D:\\README.TXT\\*.*", 3},
      {"Q:\\*.*", 3},
  };
  for (const Case& c : cases) {
    dos.FindFirst16(Text(c.pattern), 0x3F, NewRecord());
    EXPECT_EQ(dos.SearchStatus, c.status) << c.pattern;
  }
  // Past the end, and again.
  const platform::FarPtr rec = NewRecord();
  dos.FindFirst16(Text("D:\\SUB\\A.C"), 0, rec);
  ASSERT_EQ(dos.SearchStatus, 0);
  dos.FindNext16(rec);
  EXPECT_EQ(dos.SearchStatus, 18);
  dos.FindNext16(rec);
  EXPECT_EQ(dos.SearchStatus, 18);
  // A record no search was started in.
  dos.FindNext16(NewRecord());
  EXPECT_EQ(dos.SearchStatus, 18);
}

TEST_F(FindTest, RecordHoldsNameTimeSizeAndAttribute) {
  const platform::FarPtr rec = NewRecord();
  dos.FindFirst16(Text("D:\\readme.txt"), 0, rec);
  ASSERT_EQ(dos.SearchStatus, 0);
  platform::DosSearchRec r = Record(rec);
  EXPECT_STREQ(r.Name, "README.TXT");
  EXPECT_EQ(r.Attr, 0x20);
  EXPECT_EQ(uint32_t{r.Size}, 5u);  // copied: the packed field is not aligned
  EXPECT_EQ(uint32_t{r.Time}, platform::PackTime16(kReadmeTime));

  dos.FindFirst16(Text("D:\\BIG.DAT"), 0, rec);
  ASSERT_EQ(dos.SearchStatus, 0);
  EXPECT_EQ(uint32_t{Record(rec).Size}, 5u);

  dos.FindFirst16(Text("D:\\LONG\\*.*"), 0, rec);
  ASSERT_EQ(dos.SearchStatus, 0);
  r = Record(rec);
  const std::string alias = r.Name;
  EXPECT_LE(alias.size(), 12u);
  EXPECT_EQ(alias.substr(alias.size() - 4), ".TEX") << alias;
  EXPECT_TRUE(std::none_of(alias.begin(), alias.end(), [](char ch) {
    return ch >= 'a' && ch <= 'z';
  })) << alias;
}

TEST_F(FindTest, OnlyTheFirst79CharactersOfThePatternCount) {
  const std::string pattern = "D:\\SUB" + std::string(70, '\\') + "A.C";
  ASSERT_EQ(pattern.size(), 79u);
  const platform::FarPtr rec = NewRecord();
  dos.FindFirst16(Text(pattern + "Z", false), 0, rec);
  ASSERT_EQ(dos.SearchStatus, 0);
  EXPECT_STREQ(Record(rec).Name, "A.C");
}

TEST_F(FindTest, SearchStateLivesWhollyInTheRecord) {
  const platform::FarPtr first = NewRecord(), copy = NewRecord(), other = NewRecord();
  dos.FindFirst16(Text("D:\\SUB\\*.*"), 0x10, first);
  ASSERT_EQ(dos.SearchStatus, 0);
  dos.FindFirst16(Text("D:\\*.*"), 0x3F, other);  // a second search does not disturb the first
  ASSERT_EQ(dos.SearchStatus, 0);
  mem().Store(copy, Record(first));
  std::vector<std::string> fromFirst, fromCopy;
  for (dos.FindNext16(first); dos.SearchStatus == 0; dos.FindNext16(first))
    fromFirst.push_back(Record(first).Name);
  for (dos.FindNext16(copy); dos.SearchStatus == 0; dos.FindNext16(copy))
    fromCopy.push_back(Record(copy).Name);
  EXPECT_EQ(fromFirst.size(), 3u);  // four entries, the first already delivered
  EXPECT_EQ(fromCopy, fromFirst);
  dos.FindNext16(other);
  EXPECT_EQ(dos.SearchStatus, 0);
}

TEST_F(FindTest, AbandonedSearchesLeaveNothingBehind) {
  const platform::FarPtr rec = NewRecord(), pattern = Text("D:\\SUB\\*.*");
  dos.FindFirst16(pattern, 0x3F, rec);  // warm the folder's index
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 20000; ++i) dos.FindFirst16(pattern, 0x3F, rec);
  const size_t after = mallinfo2().uordblks;
  EXPECT_LT(after, before + size_t{16} * 1024) << "heap grew from " << before << " to " << after;
  EXPECT_EQ(dos.SearchStatus, 0);
}

TEST_F(FindTest, RecordThatDoesNotFitIsAFaultOfTheTask) {
  const platform::FarPtr small = space.AllocateSegment(42, platform::SegmentKind::Data);
  EXPECT_THROW(dos.FindFirst16(Text("D:\\*.*"), 0, small), platform::MachineFault);
  EXPECT_THROW(dos.FindNext16(small), platform::MachineFault);
}

}  // namespace
}  // namespace dos_test
