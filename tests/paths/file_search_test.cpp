/*
 * Checks directory searches that deliver their entries through a FindRec in task memory, on a
 * small tree of long and short names. ForEachFile calls back per entry, while FindFirstRec and
 * FindNextRec are driven by hand for as long as the shared dos_.SearchStatus stays 0. The record
 * rec_ is reused, so entries are copied out before the next step overwrites them. The bridge suite
 * runs on Windows 98 and expects long names; the DOS suite runs on Windows 3.1 and expects the DOS
 * name in both name fields.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/paths/paths_fixture.h"

namespace paths_test {
namespace {

using machine::System;
using paths::FileSearch;
using paths::FindRec;
using platform::DateTimeRec;
using platform::FarPtr;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

// A match needs a shared bit, with two exceptions: 63 passes even 0x80, with which it shares no
// bit, and attribute 0 passes the filter 0x20. In the last row 0x12 and 0x06 share 0x02, and one
// shared bit is enough.
TEST(AttrMatchesTest, FilterRules) {
  struct Case {
    uint32_t attr, filter;
    bool matches;
  };
  for (const Case& c : {
           Case{0, 0x20, true},   // no attribute bit passes a filter with 0x20
           Case{0x80, 63, true},  // 63 passes everything
           Case{0x10, 63, true},
           Case{0, 0x10, false},
           Case{0x10, 0x20, false},
           Case{0x80, 0x20, false},  // an attribute outside the filter is not "none"
           Case{0x21, 0x01, true},
           Case{0x10, 0x10, true},
           Case{0x12, 0x06, true},
       }) {
    EXPECT_EQ(FileSearch::AttrMatches(c.attr, c.filter), c.matches)
        << std::hex << c.attr << " " << c.filter;
  }
}

// Compares raw bytes, so any padding would count too. Lookup from inside gtest does not reach this
// operator, which is why the tests write EXPECT_TRUE(a == b) instead of EXPECT_EQ.
bool operator==(const DateTimeRec& a, const DateTimeRec& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The host time that FileTimeToLocalFileTime shows as `local`: it applies the bias in force now,
// whatever the date.
std::time_t ShownLocallyAs(const DateTimeRec& local) {
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so March 2021 becomes 121 and 2.
  tm.tm_year = local.Year - 1900;
  tm.tm_mon = local.Month - 1;
  tm.tm_mday = local.Day;
  tm.tm_hour = local.Hour;
  tm.tm_min = local.Minute;
  tm.tm_sec = local.Second;
  const std::time_t now = std::time(nullptr);
  std::tm nowLocal{};
  localtime_r(&now, &nowLocal);
  // timegm reads the fields as UTC, so today's offset is taken off again. With an offset of 3600 a
  // wanted 12:00 becomes 11:00 UTC, which the same offset shows as 12:00. The offset of the date
  // itself could be an hour out across a daylight-saving change.
  return timegm(&tm) - nowLocal.tm_gmtoff;
}

// A failed ASSERT returns from this helper alone; the calling test carries on.
void SetWriteTime(const std::string& hostPath, std::time_t t) {
  const timespec times[2] = {{t, 0}, {t, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, hostPath.c_str(), times, 0), 0) << hostPath;
}

class FileSearchTest : public PathsTest {
 protected:
  void SetUp() override {
    c_.Folder("LIST/SUB1");
    c_.File("LIST/Sub Two/inner.txt");
    c_.File("LIST/README.TXT", "hello");
    c_.File("LIST/A Long Name.txt");
    PathsTest::SetUp();
    rec_ = m_.data().Reserve(sizeof(FindRec));
  }

  FindRec Rec(FarPtr p) { return memory().Load<FindRec>(p); }

  // ForEachFile's entries, each as the callback saw it in the record.
  std::vector<FindRec> ForEach(std::string_view spec) {
    std::vector<FindRec> seen;
    search_->ForEachFile(Text(spec), 0, rec_, [&](FarPtr f) {
      EXPECT_EQ(f, rec_);
      // A copy is needed, because the next entry overwrites the same record.
      seen.push_back(Rec(f));
    });
    return seen;
  }
  static std::vector<std::string> LongNames(const std::vector<FindRec>& entries) {
    std::vector<std::string> names;
    for (const FindRec& e : entries) names.emplace_back(e.LongName);
    return names;
  }
  // FindFirstRec and FindNextRec driven to the end: the long names delivered.
  std::vector<std::string> Drive(std::string_view spec, uint32_t filter) {
    std::vector<std::string> names;
    // Status 0 means that the record holds an entry. Leaving the loop before another status
    // arrives would leave the search handle open, and TearDown would fail.
    for (search_->FindFirstRec(Text(spec), filter, rec_); dos_.SearchStatus == 0;
         search_->FindNextRec(rec_)) {
      names.emplace_back(Rec(rec_).LongName);
    }
    return names;
  }

  FarPtr rec_;
};

using FileSearchBridgeTest = FileSearchTest;

TEST_P(FileSearchBridgeTest, ForEachFileListsEveryEntryWithItsNames) {
  const std::vector<FindRec> entries = ForEach("C:\\LIST\\*.*");
  EXPECT_EQ(dos_.SearchStatus, 2);
  EXPECT_THAT(LongNames(entries),
              UnorderedElementsAre(".", "..", "SUB1", "Sub Two", "README.TXT", "A Long Name.txt"));
  for (const FindRec& e : entries) {
    const std::string name = e.LongName;
    const bool folder = name == "." || name == ".." || name == "SUB1" || name == "Sub Two";
    EXPECT_EQ((uint32_t{e.Attr} & platform::FILE_ATTRIBUTE_DIRECTORY) != 0, folder) << name;
    if (name == "README.TXT") {
      EXPECT_STREQ(e.ShortName, "README.TXT");
      EXPECT_EQ(int32_t{e.Size}, 5);
    }
    if (name == "A Long Name.txt") {
      // The alias drops the spaces, takes capitals and keeps six characters before ~1, so "A Long
      // Name" gives ALONGN.
      EXPECT_STREQ(e.ShortName, "ALONGN~1.TXT");
    }
    if (name == "Sub Two") {
      EXPECT_STREQ(e.ShortName, "SUBTWO~1");
    }
  }
}

TEST_P(FileSearchBridgeTest, AQuotedSpecificationListsTheSameEntries) {
  const std::vector<std::string> plain = LongNames(ForEach("C:\\LIST\\Sub Two\\*.*"));
  EXPECT_THAT(plain, UnorderedElementsAre(".", "..", "inner.txt"));
  EXPECT_THAT(LongNames(ForEach("\"C:\\LIST\\Sub Two\\*.*\"")), ElementsAreArray(plain));
}

TEST_P(FileSearchBridgeTest, ASpecificationThatMatchesNothingCallsNothing) {
  for (const char* spec : {"C:\\LIST\\*.XYZ", "C:\\NOSUCH\\*.*", "", "\"\""}) {
    // Preset to 0 so that the 2 checked afterwards must come from this search and not from the
    // previous one.
    dos_.SearchStatus = 0;
    EXPECT_TRUE(ForEach(spec).empty()) << spec;
    EXPECT_EQ(dos_.SearchStatus, 2) << spec;
  }
}

TEST_P(FileSearchBridgeTest, WithoutACallbackTheSearchStillRunsToTheEnd) {
  const std::vector<std::string> names = LongNames(ForEach("C:\\LIST\\*.*"));
  ASSERT_FALSE(names.empty());
  search_->ForEachFile(Text("C:\\LIST\\*.*"), 0, rec_, nullptr);
  EXPECT_EQ(dos_.SearchStatus, 2);
  // The end of the search leaves the last entry in the record. Comparing it with names.back()
  // relies on both runs listing the folder in the same order.
  EXPECT_EQ(Rec(rec_).LongName, names.back());
}

// The inner search finds nothing and so changes the status that the outer search shares, which
// ends the outer one after a single call. When both use rec_, the inner start also overwrites the
// record the outer search was using, and the outer handle must still get closed.
TEST_P(FileSearchBridgeTest, ACallbackThatStartsAnotherSearchEndsTheEnumeration) {
  const FarPtr other = m_.data().Reserve(sizeof(FindRec));
  for (const FarPtr inner : {other, rec_}) {
    int calls = 0;
    search_->ForEachFile(Text("C:\\LIST\\*.*"), 0, rec_, [&](FarPtr f) {
      ++calls;
      search_->FindFirstRec(Text("C:\\LIST\\*.XYZ"), 63, inner);
      EXPECT_EQ(f, rec_);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(dos_.SearchStatus, 2);
    EXPECT_EQ(OpenHandles(), 0u) << (inner == rec_ ? "same record" : "other record");
  }
}

TEST_P(FileSearchBridgeTest, LargeFilesKeepTheLow32BitsOfTheirSize) {
  namespace fs = std::filesystem;
  // 2^31 is 0x80000000, which reads as INT32_MIN in a signed field; 2^32 + 5 loses its upper half
  // and leaves 5.
  fs::resize_file(c_.File("BIG/TWO.GIB"), uint64_t{1} << 31);  // sparse
  fs::resize_file(c_.File("BIG/FOUR.GIB"), (uint64_t{1} << 32) + 5);
  std::vector<std::pair<std::string, int32_t>> sizes;
  for (const FindRec& e : ForEach("C:\\BIG\\*.GIB"))
    sizes.emplace_back(e.LongName, int32_t{e.Size});
  EXPECT_THAT(sizes, UnorderedElementsAre(std::pair<std::string, int32_t>("TWO.GIB", INT32_MIN),
                                          std::pair<std::string, int32_t>("FOUR.GIB", 5)));
}

TEST_P(FileSearchBridgeTest, DateTimeKeepsTheTrueTimeAndTimeItsPackedForm) {
  struct Case {
    const char* name;
    DateTimeRec written;
    DateTimeRec packed;  // what Time holds
  };
  // The packed form has even seconds and the years 1980 to 2107, so 7 seconds become 6, 1975
  // becomes the first moment it can hold and 2150 the last. DateTime has to show the written time
  // in all three rows.
  const Case cases[] = {
      {"ODD.TXT", {2021, 3, 4, 5, 6, 7}, {2021, 3, 4, 5, 6, 6}},
      {"OLD.TXT", {1975, 6, 15, 12, 0, 0}, {1980, 1, 1, 0, 0, 0}},
      {"FUTURE.TXT", {2150, 6, 15, 12, 0, 1}, {2107, 12, 31, 23, 59, 58}},
  };
  for (const Case& c : cases) {
    SetWriteTime(c_.File(std::string("TIMES/") + c.name), ShownLocallyAs(c.written));
  }
  for (const Case& c : cases) {
    const std::vector<FindRec> found = ForEach(std::string("C:\\TIMES\\") + c.name);
    ASSERT_EQ(found.size(), 1u) << c.name;
    EXPECT_TRUE(found[0].DateTime == c.written) << c.name;
    EXPECT_EQ(uint32_t{found[0].Time}, platform::PackTime16(c.packed)) << c.name;
  }
}

TEST_P(FileSearchBridgeTest, FillFindRecCutsOnlyTheShortName) {
  struct Case {
    std::string name, alternate, shortName;
  };
  const std::string longest(259, 'n');
  // With no alternate name, the first 13 characters of the long name become the short one; an
  // alternate name is taken instead when there is one.
  for (const Case& c : {
           Case{"README.TXT", "", "README.TXT"},
           Case{"averyverylongname.text", "", "averyverylong"},
           Case{"averyverylongname.text", "AVERYV~1.TEX", "AVERYV~1.TEX"},
           Case{longest, "", longest.substr(0, 13)},
       }) {
    platform::WIN32_FIND_DATA data{};
    data.dwFileAttributes = platform::FILE_ATTRIBUTE_ARCHIVE;
    // Together the halves make 0x1FFFFFFFF; the upper one is dropped and 0xFFFFFFFF reads as -1.
    data.nFileSizeHigh = 1;
    data.nFileSizeLow = 0xFFFFFFFF;
    std::memcpy(data.cFileName, c.name.data(), c.name.size());
    std::memcpy(data.cAlternateFileName, c.alternate.data(), c.alternate.size());
    const FarPtr findData = m_.data().Reserve(sizeof data);
    memory().Store(findData, data);
    search_->FillFindRec(findData, rec_);
    const FindRec rec = Rec(rec_);
    EXPECT_EQ(rec.ShortName, c.shortName) << c.name;
    EXPECT_EQ(rec.LongName, c.name);
    EXPECT_EQ(int32_t{rec.Size}, -1);
    EXPECT_EQ(uint32_t{rec.Attr}, platform::FILE_ATTRIBUTE_ARCHIVE);
  }
}

TEST_P(FileSearchBridgeTest, TheFilterChoosesTheEntriesDelivered) {
  EXPECT_THAT(Drive("C:\\LIST\\*.*", platform::FILE_ATTRIBUTE_DIRECTORY),
              UnorderedElementsAre(".", "..", "SUB1", "Sub Two"));
  EXPECT_THAT(Drive("C:\\LIST\\*.*", platform::FILE_ATTRIBUTE_ARCHIVE),
              UnorderedElementsAre("README.TXT", "A Long Name.txt"));
  // Nothing passes: the search is closed at once.
  EXPECT_THAT(Drive("C:\\LIST\\*.*", platform::FILE_ATTRIBUTE_SYSTEM), ::testing::IsEmpty());
  EXPECT_EQ(dos_.SearchStatus, 2);
}

TEST_P(FileSearchBridgeTest, ASearchIsOpenUntilItReportsNoEntry) {
  search_->FindFirstRec(Text("C:\\LIST\\*.*"), 63, rec_);
  ASSERT_EQ(dos_.SearchStatus, 0);
  EXPECT_EQ(OpenHandles(), 1u);
  // FindNextRec is given nothing but the record, so the handle and the filter have to travel in
  // it.
  EXPECT_NE(int32_t{Rec(rec_).Handle}, 0);
  EXPECT_EQ(uint32_t{Rec(rec_).Filter}, 63u);
  // The handle must stay open while entries arrive and be closed by the very call that reports the
  // end.
  while (dos_.SearchStatus == 0) {
    EXPECT_EQ(OpenHandles(), 1u);
    search_->FindNextRec(rec_);
  }
  EXPECT_EQ(OpenHandles(), 0u);

  // A failed start leaves the record zero and nothing open.
  memory().Fill(rec_, 0xAA, sizeof(FindRec));
  search_->FindFirstRec(Text("C:\\NOSUCH\\*.*"), 63, rec_);
  EXPECT_EQ(dos_.SearchStatus, 2);
  // The record was filled with 0xAA, so a byte that the failed start did not clear would show
  // here.
  const std::vector<uint8_t> zero(sizeof(FindRec), 0);
  std::vector<uint8_t> bytes(sizeof(FindRec));
  memory().Read(rec_, bytes.data(), sizeof(FindRec));
  EXPECT_EQ(bytes, zero);
}

INSTANTIATE_TEST_SUITE_P(Ways, FileSearchBridgeTest, ::testing::Values(System::Win98), SystemName);

using FileSearchDosTest = FileSearchTest;

TEST_P(FileSearchDosTest, ForEachFileListsNothing) {
  int calls = 0;
  for (const char* spec : {"C:\\LIST\\*.*", "C:\\NOSUCH\\*.*"}) {
    // An arbitrary mark: finding 77 again afterwards shows that the call did not set the status.
    dos_.SearchStatus = 77;
    search_->ForEachFile(Text(spec), 63, rec_, [&](FarPtr) { ++calls; });
    EXPECT_EQ(dos_.SearchStatus, 77) << spec;
  }
  EXPECT_EQ(calls, 0);
}

// Both name fields come from the DOS entry, so an alias such as SUBTWO~1 is what the search
// reports as the long name.
TEST_P(FileSearchDosTest, FirstAndNextGiveTheDosEntryInBothNames) {
  SetWriteTime(c_.File("LIST/ODD.TXT"), ShownLocallyAs(DateTimeRec{2021, 3, 4, 5, 6, 7}));
  std::vector<std::string> names;
  for (search_->FindFirstRec(Text("C:\\LIST\\*.*"), 63, rec_); dos_.SearchStatus == 0;
       search_->FindNextRec(rec_)) {
    const FindRec e = Rec(rec_);
    names.emplace_back(e.LongName);
    EXPECT_STREQ(e.ShortName, e.LongName);
    EXPECT_STREQ(e.LongName, e.DosRec.Name);
    EXPECT_EQ(uint32_t{e.Attr}, uint32_t{e.DosRec.Attr});
    EXPECT_EQ(uint32_t{e.Time}, uint32_t{e.DosRec.Time});
    // DateTime has to equal Time unpacked, so here it is no finer than the packed form.
    EXPECT_TRUE(e.DateTime == platform::UnpackTime16(e.Time)) << e.LongName;
    // The packed form keeps even seconds only (its hour follows the DOS view of local time).
    if (names.back() == "ODD.TXT") {
      EXPECT_EQ(uint16_t{e.DateTime.Second}, 6);
    }
    if (names.back() == "README.TXT") {
      EXPECT_EQ(int32_t{e.Size}, 5);
    }
  }
  EXPECT_NE(dos_.SearchStatus, 0);
  // A superset is enough, since the listing may hold more, such as the dot folders.
  EXPECT_THAT(names, ::testing::IsSupersetOf(
                         {"README.TXT", "ALONGN~1.TXT", "SUB1", "SUBTWO~1", "ODD.TXT"}));
}

TEST_P(FileSearchDosTest, QuotesAreNotRemoved) {
  search_->FindFirstRec(Text("\"C:\\LIST\\*.*\""), 63, rec_);
  EXPECT_NE(dos_.SearchStatus, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, FileSearchDosTest, ::testing::Values(System::Win31), SystemName);

}  // namespace
}  // namespace paths_test
