#include "machine/text/code_page.h"

#include <iconv.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "machine/text/utf8.h"
#include "machine/text/utf8_locale.h"

namespace machine::text {
namespace {

// The pages a user may choose, with the OEM page Windows pairs with each ANSI one. The
// double-byte pages are their own OEM page.
struct KnownPage {
  std::string_view name;
  std::string_view oem;
};
constexpr std::array<KnownPage, 10> kPages{{{"1252", "850"},
                                            {"1250", "852"},
                                            {"1251", "866"},
                                            {"1253", "737"},
                                            {"1254", "857"},
                                            {"1257", "775"},
                                            {"932", "932"},
                                            {"936", "936"},
                                            {"949", "949"},
                                            {"950", "950"}}};

// What iconv makes of `bytes` as one character: the character, none when the bytes are the start
// of a longer one (`incomplete`), or none when they are no character of the page.
std::optional<char32_t> ConvertOne(iconv_t cd, const char* bytes, size_t size, bool& incomplete) {
  char in[2];
  std::copy_n(bytes, size, in);
  char32_t out[2];
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = size, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  incomplete = done == static_cast<size_t>(-1) && errno == EINVAL;
  if (done == static_cast<size_t>(-1) || inLeft != 0 || outLeft != sizeof out - sizeof(char32_t)) {
    return std::nullopt;
  }
  return out[0];
}

// The length of the ASCII start of `text`, which every page takes as it is. Most names and text
// are ASCII throughout and are copied whole: a plain listing of 100k entries (whole_process.sh's
// folder) took 162 ms under 1252 converting character by character, 128 ms so, 121 ms utf-8.
size_t AsciiPrefix(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && static_cast<unsigned char>(text[n]) < 0x80) ++n;
  return n;
}

// Appends a byte undefined in the page as the raw host byte it stands for. Raw bytes side by side
// must stay stray bytes, or they would read back as a character no host name had: where the run
// from `runStart` would end in a UTF-8 character, its first byte becomes '?'.
void AppendRaw(std::string& out, size_t runStart, char byte) {
  out.push_back(byte);
  for (size_t back = 2; back <= 4 && back <= out.size() - runStart; ++back) {
    const size_t at = out.size() - back;
    const Decoded d = DecodeOne(std::string_view(out).substr(at));
    if (d.valid && d.length == back) {
      out[at] = '?';
      return;
    }
  }
}

}  // namespace

std::optional<CodePage::Table> CodePage::Load(const char* iconvName) {
  const iconv_t cd = iconv_open("UTF-32LE", iconvName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  Table table;
  table.decode.assign(256, 0);
  const auto add = [&](uint16_t code, char32_t ch) {
    table.decode[code] = ch;
    table.encode.try_emplace(ch, code);  // the first code of a character that has several
  };
  bool incomplete = false;
  for (unsigned b = 0x80; b < 0x100; ++b) {
    const char byte = static_cast<char>(b);
    if (const std::optional<char32_t> ch = ConvertOne(cd, &byte, 1, incomplete)) {
      add(static_cast<uint16_t>(b), *ch);
    } else {
      table.lead[b] = incomplete;
    }
  }
  if (std::find(table.lead.begin(), table.lead.end(), true) != table.lead.end()) {
    table.decode.resize(0x10000, 0);
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
      if (!table.lead[lead]) continue;
      for (unsigned trail = 0x01; trail < 0x100; ++trail) {
        const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        if (const std::optional<char32_t> ch = ConvertOne(cd, pair, 2, incomplete)) {
          add(static_cast<uint16_t>(lead << 8 | trail), *ch);
        }
      }
    }
  }
  iconv_close(cd);
  return table;
}

const CodePage& CodePage::Utf8() {
  static const CodePage page;
  return page;
}

std::optional<CodePage> CodePage::Named(std::string_view name, std::string& error) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (lower == "utf-8" || lower == "utf8") return Utf8();
  const auto known = std::find_if(kPages.begin(), kPages.end(),
                                  [&](const KnownPage& p) { return p.name == lower; });
  if (known == kPages.end()) {
    error = "unknown code page '" + std::string(name) + "' (" + KnownNames() + ")";
    return std::nullopt;
  }
  const auto load = [&](std::string_view number) -> std::shared_ptr<const Table> {
    const std::string iconvName = "CP" + std::string(number);
    std::optional<Table> table = Load(iconvName.c_str());
    if (!table) {
      error = "the host's iconv has no converter for " + iconvName;
      return nullptr;
    }
    return std::make_shared<const Table>(std::move(*table));
  };
  CodePage page;
  page.name_ = std::string(known->name);
  page.oemName_ = std::string(known->oem);
  if (!(page.ansi_ = load(known->name))) return std::nullopt;
  page.oem_ = known->oem == known->name ? page.ansi_ : load(known->oem);
  if (!page.oem_) return std::nullopt;
  return page;
}

std::string CodePage::KnownNames() {
  std::string names;
  for (const KnownPage& p : kPages) names += std::string(p.name) + "|";
  return names + "utf-8";
}

std::string_view CodePage::DefaultFor(std::string_view locale) {
  const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
  const std::string_view territory =
      locale.size() > language.size() && locale[language.size()] == '_'
          ? locale.substr(language.size() + 1, 2)
          : std::string_view{};
  const auto among = [](std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
  };
  if (language == "ja") return "932";
  if (language == "zh") return among(territory, {"TW", "HK", "MO"}) ? "950" : "936";
  if (language == "ko") return "949";
  if (among(language, {"ru", "uk", "be", "bg", "sr", "mk"})) return "1251";
  if (among(language, {"pl", "cs", "sk", "hu", "hr", "sl", "ro", "bs", "sq"})) return "1250";
  if (language == "el") return "1253";
  if (among(language, {"tr", "az"})) return "1254";
  if (among(language, {"lt", "lv", "et"})) return "1257";
  return "1252";
}

std::string_view CodePage::HostDefault() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return DefaultFor(value);
  }
  return DefaultFor("");
}

std::string CodePage::Description() const {
  if (PassesThrough()) return "UTF-8";
  return "ANSI " + name_ + ", OEM " + oemName_;
}

std::optional<CodePage::Code> CodePage::Encode(const Table& table, char32_t ch) {
  if (ch < 0x80) return Code{{static_cast<char>(ch), 0}, 1};
  const auto found = table.encode.find(ch);
  if (found == table.encode.end()) return std::nullopt;
  const uint16_t code = found->second;
  if (code < 0x100) return Code{{static_cast<char>(code), 0}, 1};
  return Code{{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}, 2};
}

std::string CodePage::Decode(const Table& table, std::string_view text, bool forDisplay) {
  const size_t ascii = AsciiPrefix(text);
  std::string out(text.substr(0, ascii));
  if (ascii == text.size()) return out;
  out.reserve(text.size() + text.size() / 2);
  size_t run = std::string::npos;  // where the raw bytes appended last begin
  for (size_t i = ascii; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(text[i]);
      run = std::string::npos;
      continue;
    }
    char32_t ch = 0;
    if (table.lead[byte] && i + 1 < text.size()) {
      ch = table.decode[byte << 8 | static_cast<unsigned char>(text[i + 1])];
      if (ch != 0) ++i;
    } else if (!table.lead[byte]) {
      ch = table.decode[byte];
    }
    if (ch != 0 || forDisplay) {
      AppendUtf8(out, ch != 0 ? ch : kReplacement);
      run = std::string::npos;
    } else {
      if (run == std::string::npos) run = out.size();
      AppendRaw(out, run, text[i]);
    }
  }
  return out;
}

std::string CodePage::ToAnsi(std::string_view host) const {
  if (PassesThrough()) return std::string(host);
  const size_t ascii = AsciiPrefix(host);
  std::string out(host.substr(0, ascii));
  if (ascii == host.size()) return out;
  host.remove_prefix(ascii);
  out.reserve(out.size() + host.size());
  while (!host.empty()) {
    const Decoded d = DecodeOne(host);
    if (!d.valid) {
      // A stray byte stands for itself, unless it would start a double-byte character.
      const auto byte = static_cast<unsigned char>(host[0]);
      out.push_back(ansi_->lead[byte] ? '?' : host[0]);
      host.remove_prefix(1);
      continue;
    }
    const std::optional<Code> code = Encode(*ansi_, d.ch);
    out.append(code ? code->View() : "?");
    host.remove_prefix(d.length);
  }
  return out;
}

std::string CodePage::FromAnsi(std::string_view ansi) const {
  return PassesThrough() ? std::string(ansi) : Decode(*ansi_, ansi, false);
}

size_t CodePage::AnsiCut(std::string_view ansi, size_t maxBytes) const {
  if (maxBytes >= ansi.size()) return ansi.size();
  if (PassesThrough()) return CutAtCharacter(ansi, maxBytes);
  size_t at = 0;
  while (at < maxBytes) {
    const size_t next = at + (ansi_->lead[static_cast<unsigned char>(ansi[at])] ? 2 : 1);
    if (next > maxBytes) break;
    at = next;
  }
  return at;
}

std::string CodePage::AnsiForDisplay(std::string_view ansi) const {
  return PassesThrough() ? std::string(ansi) : Decode(*ansi_, ansi, true);
}

std::optional<char32_t> CodePage::StrayAsChar(unsigned char byte) const {
  if (PassesThrough() || byte < 0x80 || ansi_->lead[byte] || ansi_->decode[byte] == 0) {
    return std::nullopt;
  }
  return ansi_->decode[byte];
}

bool CodePage::AnsiHolds(char32_t ch) const {
  return ch < 0x80 || PassesThrough() || ansi_->encode.contains(ch);
}

std::optional<CodePage::Code> CodePage::OemUpper(char32_t ch) const {
  if (ch < 0x80) {
    return Code{{static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch), 0}, 1};
  }
  if (PassesThrough()) return std::nullopt;
  const std::optional<Code> own = Encode(*oem_, ch);
  if (!own) return std::nullopt;
  const locale_t locale = Utf8Locale();
  if (locale == locale_t{}) return own;
  const auto upper = static_cast<char32_t>(towupper_l(static_cast<wint_t>(ch), locale));
  if (upper < 0x80) return own;  // no fold into ASCII, as in the folder's case folding
  const std::optional<Code> folded = Encode(*oem_, upper);
  return folded ? folded : own;
}

std::string CodePage::OemToHost(std::string_view oem) const {
  return PassesThrough() ? std::string(oem) : Decode(*oem_, oem, false);
}

}  // namespace machine::text
