// The DOS services under code page 1252: names in the search record, the patterns, the
// attribute lookup and the expanded path are ANSI, short names made in OEM 850 (É 0xC9, Ü 0xDC,
// Ï 0xCF, Ö 0xD6 in Microsoft's 1252 table).
#include <string>

#include "dos_fixture.h"
#include "tests/support/code_pages.h"

namespace dos_test {
namespace {

class DosCodePage : public DosTest {
 protected:
  DosCodePage() : DosTest(test_support::CodePageNamed("1252")) {}
  void SetUp() override {
    driveD.File("caf\xC3\xA9.txt");
    driveD.File(
        "\xC3\xBCn\xC3\xAF"
        "c\xC3\xB6"
        "d\xC3\xA9 fa\xC3\xA7"
        "ade.txt");
  }
  std::vector<std::string> Names(std::string_view pattern) {
    std::vector<std::string> names;
    const platform::FarPtr rec = NewRecord();
    for (dos.FindFirst16(Text(pattern), 63, rec); dos.SearchStatus == 0; dos.FindNext16(rec)) {
      names.push_back(Record(rec).Name);
    }
    return names;
  }
};

TEST_F(DosCodePage, NamesCrossInTheAnsiPage) {
  EXPECT_EQ(Names("D:\\*.*"), (std::vector<std::string>{"CAF\xC9.TXT",
                                                        "\xDCN\xCF"
                                                        "C\xD6"
                                                        "D~1.TXT"}));
  EXPECT_EQ(Names("D:\\caf\xE9.*"), std::vector<std::string>{"CAF\xC9.TXT"});
  EXPECT_EQ(Attr("D:\\\xDCN\xCF"
                 "C\xD6"
                 "D~1.TXT"),
            0x20);
  EXPECT_EQ(dos.SearchStatus, 0);
  const platform::FarPtr dest = NewRecord();
  dos.ExpandPath16(dest, Text("d:\\\xFCn\xEF"
                              "c\xF6"
                              "d\xE9long.txt"));
  EXPECT_EQ(mem().ReadString(dest),
            "D:\\\xDCN\xCF"
            "C\xD6"
            "D\xC9L.TXT");
}

}  // namespace
}  // namespace dos_test
