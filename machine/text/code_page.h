// The machine's ANSI and OEM code pages, as the played Windows has them: the 16-bit program sees
// names, the environment, command lines and its window's text in the ANSI page; short names are
// made in the OEM page. The host speaks UTF-8, so text is converted wherever it crosses between
// host and machine, always through one CodePage.
//
// The tables come from the host's iconv when a page is opened, so no character is typed in here.
// A character the ANSI page lacks becomes '?', as Windows' A functions give it. A host byte that
// is not part of valid UTF-8 (a stray byte) becomes the ANSI byte of the same value, and an ANSI
// byte the page leaves undefined comes back as that raw byte: such names survive the round trip.
// The page "utf-8" passes the host's bytes through unchanged, as Windows does for a program that
// opts into UTF-8 as its ANSI code page.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace machine::text {

class CodePage {
 public:
  // One character in a page: one byte, or two for a double-byte page's lead and trail.
  struct Code {
    char bytes[2];
    uint8_t size;
    std::string_view View() const { return {bytes, size}; }
  };

  // The pass-through page.
  static const CodePage& Utf8();
  // "1252", "1250", "1251", "1253", "1254", "1257", "932", "936", "949", "950" or "utf-8";
  // nullopt with `error` set for another name, or when the host's iconv lacks the converters.
  static std::optional<CodePage> Named(std::string_view name, std::string& error);
  // The names Named takes, separated by '|'.
  static std::string KnownNames();
  // The page Windows Setup would choose for the language of a locale name ("de_DE.UTF-8").
  static std::string_view DefaultFor(std::string_view locale);
  // DefaultFor the host's locale: LC_ALL, else LC_CTYPE, else LANG.
  static std::string_view HostDefault();

  std::string_view Name() const { return name_; }
  // "ANSI 1252, OEM 850", for the user.
  std::string Description() const;
  bool PassesThrough() const { return ansi_ == nullptr; }

  // Host text (UTF-8, stray bytes allowed) in the ANSI page.
  std::string ToAnsi(std::string_view host) const;
  // ANSI text as host UTF-8: the inverse of ToAnsi, undefined bytes coming back raw.
  std::string FromAnsi(std::string_view ansi) const;
  // The longest prefix of ANSI text of at most `maxBytes` bytes that does not end inside a
  // double-byte character (for the pass-through page, inside a UTF-8 one).
  size_t AnsiCut(std::string_view ansi, size_t maxBytes) const;
  // ANSI text for the screen: always valid UTF-8 (U+FFFD for an undefined byte) but for the
  // pass-through page, which shows the bytes as they are.
  std::string AnsiForDisplay(std::string_view ansi) const;
  // The character a stray host byte shows as in the ANSI page (what ToAnsi makes it); none where
  // it stays a raw byte (undefined in the page, or passing through).
  std::optional<char32_t> StrayAsChar(unsigned char byte) const;
  // Whether the ANSI page holds `ch` (every ASCII character, and all of them when passing
  // through).
  bool AnsiHolds(char32_t ch) const;
  // The OEM page's upper case of `ch` (or `ch` itself, where its upper case is not in the
  // page); nullopt when the OEM page lacks `ch`, and for every non-ASCII character when passing
  // through.
  std::optional<Code> OemUpper(char32_t ch) const;
  // Whether `byte` starts a double-byte character of the OEM page.
  bool OemLead(unsigned char byte) const { return !PassesThrough() && oem_->lead[byte]; }
  // OEM text (as OemUpper gives it) as host UTF-8.
  std::string OemToHost(std::string_view oem) const;

 private:
  struct Table {
    std::array<bool, 256> lead{};                   // starts a double-byte character
    std::vector<char32_t> decode;                   // by byte, or lead * 256 + trail; 0: undefined
    std::unordered_map<char32_t, uint16_t> encode;  // a one-byte code, or lead * 256 + trail
  };

  CodePage() = default;
  static std::optional<Table> Load(const char* iconvName);
  static std::optional<Code> Encode(const Table& table, char32_t ch);
  static std::string Decode(const Table& table, std::string_view text, bool forDisplay);

  std::string name_ = "utf-8";
  std::string oemName_;
  // Null for the pass-through page; the OEM table is the ANSI one for a double-byte page.
  std::shared_ptr<const Table> ansi_, oem_;
};

}  // namespace machine::text
