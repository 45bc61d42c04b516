#include "machine/text/utf8_locale.h"

#include <langinfo.h>

#include <cstring>

namespace machine::text {
namespace {

locale_t MakeUtf8Locale() {
  if (const locale_t c = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{})) return c;
  const locale_t own = newlocale(LC_CTYPE_MASK, "", locale_t{});
  if (own == locale_t{}) return own;
  if (std::strcmp(nl_langinfo_l(CODESET, own), "UTF-8") == 0) return own;
  freelocale(own);
  return locale_t{};
}

}  // namespace

locale_t Utf8Locale() {
  static const locale_t locale = MakeUtf8Locale();
  return locale;
}

}  // namespace machine::text
