#include "demo/listing_line.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/test_terminal.h"

namespace {

paths::FindRec Entry(std::string_view shortName, std::string_view longName, uint32_t attr,
                     int32_t size) {
  paths::FindRec rec{};
  std::memcpy(rec.ShortName, shortName.data(), std::min(shortName.size(), sizeof rec.ShortName));
  std::memcpy(rec.LongName, longName.data(), std::min(longName.size(), sizeof rec.LongName));
  rec.Attr = attr;
  rec.Size = size;
  return rec;
}

TEST(PadRight, FillsToTheWidthAndNeverCuts) {
  struct Case {
    std::string_view text;
    uint8_t width;
    std::string_view padded;
  } cases[] = {
      {"", 0, ""},
      {"", 3, "   "},
      {"AB", 5, "AB   "},
      {"ABCDEFGH.TXT", 12, "ABCDEFGH.TXT"},
      {"A much longer name", 4, "A much longer name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demo::PadRight(c.text, c.width).View(), c.padded) << '"' << c.text << '"';
  }
  // A full short string stays full: the padding never runs past 255 characters.
  const std::string full(255, 'x');
  EXPECT_EQ(demo::PadRight(platform::ShortString(full), 255).View(), full);
}

TEST(ListingLine, FixedColumnsAndWhatMovesThem) {
  struct Case {
    paths::FindRec entry;
    std::string_view line;
  } cases[] = {
      // A directory: " [DIR]" whatever its other bits, and its size still written.
      {Entry("SUBFOL~1", "Sub Folder", 0x10 | 0x01, 0),
       "SUBFOL~1     = Sub Folder           [DIR]         0 bytes\r\n"},
      // Only the archive bit: the value in brackets, then three blanks before the size field.
      {Entry("README.TXT", "README.TXT", 0x20, 1234),
       "README.TXT   = README.TXT           [32]       1234 bytes\r\n"},
      // A short name of exactly 12 characters gets no blank; a 25-character long name shifts
      // the rest of the line by 5.
      {Entry("ABCDEFGH.TXT", "A long name of 25 chars.x", 0x21, 7),
       "ABCDEFGH.TXT = A long name of 25 chars.x [33]          7 bytes\r\n"},
      // A size wider than its field is written whole; a negative one keeps its sign.
      {Entry("BIG.BIN", "big.bin", 0x20, 123456789),
       "BIG.BIN      = big.bin              [32]   123456789 bytes\r\n"},
      {Entry("HUGE.BIN", "huge.bin", 0x20, -2147483647 - 1),
       "HUGE.BIN     = huge.bin             [32]   -2147483648 bytes\r\n"},
  };
  for (const Case& c : cases) {
    test_support::TestTerminal terminal;
    demo::WriteListingLine(terminal, c.entry);
    EXPECT_EQ(terminal.written, c.line);
  }
}

TEST(ListingLine, NamesFillingTheirWholeFieldAreTakenWithoutReadingPast) {
  paths::FindRec rec{};
  std::memset(rec.ShortName, 'S', sizeof rec.ShortName);
  std::memset(rec.LongName, 'L', sizeof rec.LongName);
  std::memset(&rec.DateTime, 'X', sizeof rec.DateTime);  // the field after LongName
  rec.Attr = 0x20;
  test_support::TestTerminal terminal;
  demo::WriteListingLine(terminal, rec);
  // Short strings keep 255 characters of the long name.
  EXPECT_EQ(terminal.written,
            std::string(14, 'S') + " = " + std::string(255, 'L') + " [32]          0 bytes\r\n");
}

}  // namespace
