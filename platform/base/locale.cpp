// The locale is looked up by its language and territory alone: "ja_JP.UTF-8" and "ja_JP.eucJP"
// are the same user. A value with a language but no territory takes that language's first row.
#include "platform/base/locale.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

// One known locale: language and territory are matched against the environment, lcid against the
// caller's id, and the two abbreviations are the possible answers.
struct LocaleRow {
  const char* language;
  const char* territory;
  LCID lcid;
  const char* countryAbbreviation;
  const char* languageAbbreviation;
};

// Row order is significant: "zh" alone gives 0x0804 because that row stands before 0x0404.
constexpr LocaleRow kLocales[] = {
    {"en", "US", 0x0409, "USA", "ENU"},  // first: also the answer for every unknown locale
    {"ja", "JP", 0x0411, "JPN", "JPN"}, {"en", "GB", 0x0809, "GBR", "ENG"},
    {"de", "DE", 0x0407, "DEU", "DEU"}, {"fr", "FR", 0x040C, "FRA", "FRA"},
    {"it", "IT", 0x0410, "ITA", "ITA"}, {"es", "ES", 0x0C0A, "ESP", "ESN"},
    {"nl", "NL", 0x0413, "NLD", "NLD"}, {"ko", "KR", 0x0412, "KOR", "KOR"},
    {"zh", "CN", 0x0804, "CHN", "CHS"}, {"zh", "TW", 0x0404, "TWN", "CHT"},
    {"pt", "BR", 0x0416, "BRA", "PTB"},
};

const LocaleRow& UnknownLocale() { return kLocales[0]; }

// The lengths are compared first because `text` is a slice without a terminator, and so that "e"
// does not match "en".
bool SameText(std::string_view text, const char* name) {
  return text.size() == std::strlen(name) && strncasecmp(text.data(), name, text.size()) == 0;
}

// "ja_JP.UTF-8" is cut to "ja_JP" and split into "ja" and "JP", giving 0x0411. A territory that is
// present must match: "de_AT" finds no row and gets the first one, not the German one, while plain
// "de" gets 0x0407.
const LocaleRow& RowForEnvironment() {
  const char* value = nullptr;
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    value = std::getenv(variable);
    if (value != nullptr && *value != '\0') break;
  }
  // With no usable variable, `value` is left as LANG's, either null or empty.
  if (value == nullptr || *value == '\0') return UnknownLocale();
  // language[_territory][.codeset][@modifier]
  std::string_view text(value);
  text = text.substr(0, text.find_first_of(".@"));
  const size_t separator = text.find('_');
  const std::string_view language = text.substr(0, separator);
  const std::string_view territory =
      separator == std::string_view::npos ? std::string_view() : text.substr(separator + 1);
  for (const LocaleRow& row : kLocales) {
    if (SameText(language, row.language) &&
        (territory.empty() || SameText(territory, row.territory))) {
      return row;
    }
  }
  return UnknownLocale();
}

// An unknown id gives null, which the caller reports as an error, unlike an unknown environment,
// which falls back to the first row.
const LocaleRow* RowForLocale(LCID locale) {
  if (locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT ||
      locale == LOCALE_NEUTRAL) {
    return &RowForEnvironment();
  }
  for (const LocaleRow& row : kLocales) {
    if (row.lcid == locale) return &row;
  }
  return nullptr;
}

}  // namespace
}  // namespace lumo::base

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
  using namespace lumo::base;
  if (size < 0 || (size > 0 && data == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LocaleRow* row = RowForLocale(locale);
  if (row == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* item;
  // The two modifier bits are masked out, so they are accepted without affecting the answer.
  switch (type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)) {
    case LOCALE_SABBREVCTRYNAME:
      item = row->countryAbbreviation;
      break;
    case LOCALE_SABBREVLANGNAME:
      item = row->languageAbbreviation;
      break;
    default:
      SetLastError(ERROR_INVALID_FLAGS);
      return 0;
  }
  // Counts the terminator: "JPN" needs 4, so a size of 3 fails with nothing copied.
  const int needed = static_cast<int>(std::strlen(item)) + 1;
  if (size == 0) return needed;
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(data, item, static_cast<size_t>(needed));
  return needed;
}
