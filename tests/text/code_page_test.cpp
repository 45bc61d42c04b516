// The ANSI and OEM code pages: host UTF-8 to the page and back, the OEM page's upper case, and
// the reversible mapping of bytes that are not UTF-8. The expected bytes are those of
// Microsoft's code page tables (the "Windows code pages" and "OEM code pages" charts of
// learn.microsoft.com, and the bestfit*.txt tables of unicode.org's VENDORS/MICSFT), not iconv's.
#include "machine/text/code_page.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/code_pages.h"

namespace machine::text {
namespace {

const CodePage& Page(std::string_view name) {
  return test_support::CodePageNamed(name);
}

struct AnsiCase {
  std::string_view page;
  std::string_view host;
  std::string_view ansi;
};

TEST(CodePage, HostTextInTheAnsiPageAndBack) {
  const AnsiCase cases[] = {
      {"1252", "caf\xC3\xA9.txt", "caf\xE9.txt"},
      {"1252", "\xE2\x82\xAC", "\x80"},                     // the euro sign
      {"1252", "\xD0\x96", "?"},                            // Cyrillic Zhe is not in 1252
      {"1252", "emoji\xF0\x9F\x98\x80.txt", "emoji?.txt"},  // nor is any emoji
      {"1250",
       "\xC5\x82\xC3\xB3"
       "d\xC5\xBA",
       "\xB3\xF3"
       "d\x9F"},                                                                    // "łódź"
      {"1251", "\xD0\x96\xD0\xB6", "\xC6\xE6"},                                     // "Жж"
      {"1253", "\xCE\xB1\xCE\xB2\xCE\xB3", "\xE1\xE2\xE3"},                         // "αβγ"
      {"1254", "\xC4\x9F\xC4\xB1", "\xF0\xFD"},                                     // "ğı"
      {"1257", "\xC4\x85", "\xE0"},                                                 // "ą"
      {"932", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\x93\xFA\x96\x7B\x8C\xEA"},  // "日本語"
      {"932", "\xEF\xBD\xB1", "\xB1"},      // half-width katakana A, one byte
      {"936", "\xE4\xB8\xAD", "\xD6\xD0"},  // "中"
      {"949", "\xED\x95\x9C", "\xC7\xD1"},  // "한"
      {"950", "\xE4\xB8\xAD", "\xA4\xA4"},  // "中"
  };
  for (const AnsiCase& c : cases) {
    SCOPED_TRACE(std::string(c.page) + ": " + std::string(c.host));
    const CodePage& page = Page(c.page);
    EXPECT_EQ(page.ToAnsi(c.host), c.ansi);
    if (c.ansi.find('?') == std::string_view::npos) {
      EXPECT_EQ(page.FromAnsi(c.ansi), c.host);
      EXPECT_EQ(page.AnsiForDisplay(c.ansi), c.host);
    }
  }
}

TEST(CodePage, StrayBytesSurviveTheRoundTrip) {
  // 0x81 is undefined in 1252: a host name with that stray byte comes back byte for byte. 0xFF
  // is 'ÿ' there, which the program sees and shows; the name comes back as that letter.
  const CodePage& page = Page("1252");
  EXPECT_EQ(page.ToAnsi("bad\x81name"), "bad\x81name");
  EXPECT_EQ(page.FromAnsi("bad\x81name"), "bad\x81name");
  EXPECT_EQ(page.AnsiForDisplay("bad\x81name"), "bad\xEF\xBF\xBDname");
  EXPECT_EQ(page.ToAnsi("bad\xFFname"), "bad\xFFname");
  EXPECT_EQ(page.AnsiForDisplay("bad\xFFname"), "bad\xC3\xBFname");
  // Two bytes undefined in 1253 that would spell U+048A side by side: no host name had that
  // character, so the first reads back as '?' (found by fuzz_code_page).
  EXPECT_EQ(Page("1253").FromAnsi("\xD2\x8A="), "?\x8A=");
  EXPECT_EQ(Page("1253").FromAnsi("\xD2="), "\xD2=");
  // Under a double-byte page a stray lead byte would swallow the byte after it.
  EXPECT_EQ(Page("932").ToAnsi("a\x93z"), "a?z");
}

TEST(CodePage, AnsiCutKeepsDoubleByteCharactersWhole) {
  const std::string_view nihongo = "a\x93\xFA\x96\x7B";  // "a日本" in 932
  EXPECT_EQ(Page("932").AnsiCut(nihongo, 4), 3u);
  EXPECT_EQ(Page("932").AnsiCut(nihongo, 5), 5u);
  EXPECT_EQ(Page("932").AnsiCut(nihongo, 2), 1u);
  EXPECT_EQ(Page("1252").AnsiCut(nihongo, 4), 4u);  // single bytes: any cut
  EXPECT_EQ(CodePage::Utf8().AnsiCut("caf\xC3\xA9", 4), 3u);
}

TEST(CodePage, OemUpperCaseKeepsWhatThePageHolds) {
  struct Case {
    std::string_view page;
    char32_t ch;
    std::string_view oem;  // empty: the page lacks the character
  };
  const Case cases[] = {
      {"1252", U'é', "\x90"},     {"1252", U'ü', "\x9A"}, {"1252", U'ï', "\xD8"},
      {"1252", U'ö', "\x99"},     {"1252", U'É', "\x90"}, {"1252", U'α', ""},
      {"1252", U'a', "A"},        {"1251", U'ж', "\x86"}, {"1253", U'α', "\x80"},
      {"932", U'日', "\x93\xFA"}, {"utf-8", U'é', ""},    {"utf-8", U'z', "Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " U+" + std::to_string(static_cast<uint32_t>(c.ch)));
    const CodePage& page = c.page == "utf-8" ? CodePage::Utf8() : Page(c.page);
    const std::optional<CodePage::Code> code = page.OemUpper(c.ch);
    EXPECT_EQ(code ? std::string(code->View()) : "", c.oem);
  }
  EXPECT_EQ(Page("1252").OemToHost("\x90\x9A"), "\xC3\x89\xC3\x9C");  // "ÉÜ"
}

TEST(CodePage, Utf8PassesEverythingThrough) {
  const CodePage& page = CodePage::Utf8();
  EXPECT_TRUE(page.PassesThrough());
  for (const std::string_view text : {"caf\xC3\xA9", "bad\xFFname", "\xF0\x9F\x98\x80"}) {
    EXPECT_EQ(page.ToAnsi(text), text);
    EXPECT_EQ(page.FromAnsi(text), text);
    EXPECT_EQ(page.AnsiForDisplay(text), text);
  }
}

TEST(CodePage, NamesAndTheDefaultFromTheLocale) {
  std::string error;
  EXPECT_FALSE(CodePage::Named("437", error));
  EXPECT_NE(error.find("1252|"), std::string::npos) << error;
  EXPECT_EQ(Page("1252").Description(), "ANSI 1252, OEM 850");
  EXPECT_EQ(Page("932").Description(), "ANSI 932, OEM 932");
  const std::pair<std::string_view, std::string_view> locales[] = {
      {"ja_JP.UTF-8", "932"},  {"zh_CN.UTF-8", "936"},
      {"zh_SG", "936"},        {"zh_TW.UTF-8", "950"},
      {"zh_HK", "950"},        {"ko_KR.UTF-8", "949"},
      {"ru_RU.UTF-8", "1251"}, {"uk_UA", "1251"},
      {"pl_PL.UTF-8", "1250"}, {"cs_CZ", "1250"},
      {"el_GR.UTF-8", "1253"}, {"tr_TR", "1254"},
      {"lt_LT.UTF-8", "1257"}, {"de_DE.UTF-8", "1252"},
      {"C.UTF-8", "1252"},     {"", "1252"},
  };
  for (const auto& [locale, page] : locales)
    EXPECT_EQ(CodePage::DefaultFor(locale), page) << locale;
}

}  // namespace
}  // namespace machine::text
