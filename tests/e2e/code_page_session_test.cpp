// Listings of names that are not ASCII through the plain front end, under the code pages: the
// listing's columns hold in ANSI characters (" [" in column 36 whenever a name fits its width),
// short names keep the letters the OEM page holds, and what reaches standard output is valid
// UTF-8 under every page but utf-8, which gives the host's bytes as they are.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/text/code_page.h"
#include "machine/text/utf8.h"
#include "tests/e2e/fixture.h"
#include "tests/e2e/reda_process.h"
#include "tests/support/temp_folder.h"

namespace e2e {
namespace {

class CodePageSession : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixture_ = new test_support::TempFolder("e2e-codepage");
    for (const char* name :
         {"caf\xC3\xA9.txt",  // café.txt
          "\xC3\xBCn\xC3\xAF"
          "c\xC3\xB6"
          "d\xC3\xA9.txt",  // ünïcödé.txt
          "\xC3\xBCn\xC3\xAF"
          "c\xC3\xB6"
          "d\xC3\xA9 fa\xC3\xA7"
          "ade.txt",  // ... façade.txt
          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1"
          "\xE3\x82\xA4\xE3\x83\xAB.txt",  // 日本語のファイル.txt
          "emoji\xF0\x9F\x98\x80.txt", "\xCE\xB1\xCE\xB2\xCE\xB3.txt",  // αβγ.txt
          "bad\xFFname", "plain.txt"}) {
      fixture_->File(name);
    }
  }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }

  // The whole standard output of listing "*.*" under `page`.
  static std::string Output(std::string_view page) {
    Launch launch = PlainLaunch(fixture_->root(), {"--codepage=" + std::string(page),
                                                   "--drive=C=" + fixture_->root() + ",fixed"});
    const Outcome outcome = RunReda(launch, "*.*\n\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    return outcome.out;
  }
  // The listing's lines (the fixture is the root: no dot entries).
  static std::string Listing(const std::string& out) {
    const std::string_view start = "Enter a File Spec: *.*\r\n";
    const size_t from = out.find(start);
    const size_t to = out.find("\r\n\r\nEnter a Program name:");
    if (from == std::string::npos || to == std::string::npos) return out;
    return out.substr(from + start.size(), to + 2 - from - start.size());
  }

  static test_support::TempFolder* fixture_;
};
test_support::TempFolder* CodePageSession::fixture_ = nullptr;

TEST_F(CodePageSession, ListingsLineUpInTheAnsiPage) {
  const struct {
    std::string_view page;
    std::string_view listing;
  } cases[] = {
      {"1252",
       "BAD_NA~1     = bad\xC3\xBFname             [32]          0 bytes\r\n"
       "caf\xC3\xA9.txt     = caf\xC3\xA9.txt             [32]          0 bytes\r\n"
       "EMOJI_~1.TXT = emoji?.txt           [32]          0 bytes\r\n"
       "plain.txt    = plain.txt            [32]          0 bytes\r\n"
       "\xC3\x9CN\xC3\x8F"
       "C\xC3\x96"
       "D~1.TXT = \xC3\xBCn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9 "
       "fa\xC3\xA7"
       "ade.txt   [32]          0 bytes\r\n"
       "\xC3\xBCn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9.txt  = \xC3\xBCn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9.txt          [32]          0 bytes\r\n"
       "___~1.TXT    = ???.txt              [32]          0 bytes\r\n"
       "______~1.TXT = ????????.txt         [32]          0 bytes\r\n"},
      // The Japanese name's 16 bytes take 16 cells, so its line lines up too.
      {"932",
       "BAD_NA~1     = bad\xEF\xBF\xBDname             [32]          0 bytes\r\n"
       "CAF_~1.TXT   = caf?.txt             [32]          0 bytes\r\n"
       "EMOJI_~1.TXT = emoji?.txt           [32]          0 bytes\r\n"
       "plain.txt    = plain.txt            [32]          0 bytes\r\n"
       "_N_C_D~2.TXT = ?n?c?d? fa?ade.txt   [32]          0 bytes\r\n"
       "_N_C_D~1.TXT = ?n?c?d?.txt          [32]          0 bytes\r\n"
       "\xCE\xB1\xCE\xB2\xCE\xB3.txt   = \xCE\xB1\xCE\xB2\xCE\xB3.txt           [32]          0 "
       "bytes\r\n"
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E~1.TXT = \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81"
       "\xAE\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt [32]          0 bytes\r\n"},
      // The host's bytes, as before there were code pages.
      {"utf-8",
       "BAD_NA~1     = bad\xFFname             [32]          0 bytes\r\n"
       "CAF_~1.TXT   = caf\xC3\xA9.txt            [32]          0 bytes\r\n"
       "EMOJI_~1.TXT = emoji\xF0\x9F\x98\x80.txt        [32]          0 bytes\r\n"
       "plain.txt    = plain.txt            [32]          0 bytes\r\n"
       "_N_C_D~2.TXT = \xC3\xBCn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9 fa\xC3\xA7"
       "ade.txt [32]  "
       "        0 bytes\r\n"
       "_N_C_D~1.TXT = \xC3\xBCn\xC3\xAF"
       "c\xC3\xB6"
       "d\xC3\xA9.txt      [32]          0 bytes\r\n"
       "___~1.TXT    = \xCE\xB1\xCE\xB2\xCE\xB3.txt           [32]          0 bytes\r\n"
       "______~1.TXT = \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x95\xE3\x82\xA1"
       "\xE3\x82\xA4\xE3\x83\xAB.txt [32]          0 bytes\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Listing(Output(c.page)), c.listing) << c.page;
  }
}

TEST_F(CodePageSession, OutputIsValidUtf8UnderEveryPage) {
  std::string names = machine::text::CodePage::KnownNames();
  for (size_t start = 0; start < names.size();) {
    size_t end = names.find('|', start);
    if (end == std::string::npos) end = names.size();
    const std::string page = names.substr(start, end - start);
    start = end + 1;
    if (page == "utf-8") continue;
    const std::string out = Output(page);
    for (std::string_view rest = out; !rest.empty();) {
      const machine::text::Decoded d = machine::text::DecodeOne(rest);
      ASSERT_TRUE(d.valid) << page << ": a byte that is no UTF-8 after \""
                           << out.substr(0, out.size() - rest.size())
                                  .substr(out.size() - rest.size() > 40
                                              ? out.size() - rest.size() - 40
                                              : 0)
                           << "\"";
      rest.remove_prefix(d.length);
    }
  }
}

}  // namespace
}  // namespace e2e
