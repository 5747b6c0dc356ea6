// The user's locale as the system asks for it.
#include "platform/base/locale.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/last_error.h"
#include "tests/support/scoped_env.h"

namespace {

using lumo::test::ScopedEnv;

// Also checks that the returned count includes the terminator. A failure comes back as "<failed>",
// which no abbreviation equals, so it shows up in the caller's comparison.
std::string LocaleItem(LCTYPE type, LCID locale = LOCALE_USER_DEFAULT) {
  char buffer[16] = {};
  const int copied = GetLocaleInfoA(locale, type, buffer, sizeof(buffer));
  if (copied == 0) return "<failed>";
  EXPECT_EQ(copied, static_cast<int>(std::string(buffer).size()) + 1);
  return buffer;
}

// Only LANG is set, so the table is what is tested here.
class LocaleFromLang : public testing::Test {
 protected:
  // Both variables take priority over LANG, so a value from the machine running the tests would
  // hide the one each row sets.
  ScopedEnv lcAll_{"LC_ALL", nullptr};
  ScopedEnv lcMessages_{"LC_MESSAGES", nullptr};
};

TEST_F(LocaleFromLang, AbbreviationsFollowTheLanguageAndTerritory) {
  struct Case {
    const char* lang;
    const char* country;
    const char* language;
  };
  // The encoding after the dot, the modifier after "@" and the case of the territory do not
  // matter, and "ja" alone is enough. Anything unknown gives USA and ENU: "de_LU" does not fall
  // back to Germany because its language is known.
  const Case cases[] = {
      {"ja_JP.UTF-8", "JPN", "JPN"}, {"ja_JP.eucJP", "JPN", "JPN"}, {"ja_JP", "JPN", "JPN"},
      {"ja", "JPN", "JPN"},          {"en_US.UTF-8", "USA", "ENU"}, {"en_GB.UTF-8", "GBR", "ENG"},
      {"de_DE@euro", "DEU", "DEU"},  {"fr_FR", "FRA", "FRA"},       {"it_IT.UTF-8", "ITA", "ITA"},
      {"es_ES", "ESP", "ESN"},       {"zh_TW.Big5", "TWN", "CHT"},  {"en_gb", "GBR", "ENG"},
      {"C", "USA", "ENU"},           {"POSIX", "USA", "ENU"},       {"C.UTF-8", "USA", "ENU"},
      {"xx_YY", "USA", "ENU"},       {"de_LU", "USA", "ENU"},       {"", "USA", "ENU"},
      {nullptr, "USA", "ENU"},
  };
  for (const Case& c : cases) {
    ScopedEnv lang("LANG", c.lang);
    const char* shown = c.lang != nullptr ? c.lang : "(unset)";
    EXPECT_EQ(LocaleItem(LOCALE_SABBREVCTRYNAME), c.country) << shown;
    EXPECT_EQ(LocaleItem(LOCALE_SABBREVLANGNAME), c.language) << shown;
  }
}

TEST(Locale, LcAllThenLcMessagesThenLangAndEmptyOnesAreSkipped) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* country;
  };
  // An empty variable counts as unset and passes the choice on to the next one.
  const Case cases[] = {
      {"ja_JP.UTF-8", "de_DE", "fr_FR", "JPN"},
      {"", "de_DE", "fr_FR", "DEU"},
      {nullptr, "", "fr_FR", "FRA"},
      {"C", "ja_JP", "ja_JP", "USA"},  // a set LC_ALL wins even when we do not know it
  };
  for (const Case& c : cases) {
    ScopedEnv lcAll("LC_ALL", c.lcAll);
    ScopedEnv lcMessages("LC_MESSAGES", c.lcMessages);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(LocaleItem(LOCALE_SABBREVCTRYNAME), c.country) << c.country;
  }
}

TEST(Locale, ExplicitLocaleIdsIgnoreTheEnvironment) {
  // The environment says German, so a Japanese or British answer can only come from the id passed
  // in. The system default still follows the environment.
  ScopedEnv lcAll("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(LocaleItem(LOCALE_SABBREVCTRYNAME, 0x0411), "JPN");
  EXPECT_EQ(LocaleItem(LOCALE_SABBREVLANGNAME, 0x0809), "ENG");
  EXPECT_EQ(LocaleItem(LOCALE_SABBREVCTRYNAME, LOCALE_SYSTEM_DEFAULT), "DEU");
  // The flag is combined with the item asked for and must not change which item that is.
  EXPECT_EQ(LocaleItem(LOCALE_SABBREVCTRYNAME | LOCALE_NOUSEROVERRIDE), "DEU");
  SetLastError(0);
  EXPECT_EQ(LocaleItem(LOCALE_SABBREVCTRYNAME, 0x7777), "<failed>");
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Locale, BufferSizesAreCheckedWithTheTerminatorCounted) {
  ScopedEnv lcAll("LC_ALL", "ja_JP.UTF-8");
  // Size 0 asks for the size needed: three letters and the terminator.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, nullptr, 0), 4);
  // Filled with "x" so that the comparison below passes only if the call writes the terminator
  // itself.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  SetLastError(0);
  // Three bytes would hold the letters but not the terminator, so the call fails instead of
  // cutting the text.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, buffer, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, buffer, 4), 4);
  EXPECT_STREQ(buffer, "JPN");

  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x0002 /* the full language name */, buffer, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  // A null buffer is accepted only together with size 0.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, nullptr, 4), 0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, buffer, -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
