// The language choice from the user's locale, with the staged data source and its Japanese
// library beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/module_info.h"
#include "platform/base/resources.h"
#include "tests/support/scoped_env.h"
#include "tests/support/staged_library.h"
#include "twain/language_resources.h"

namespace lumo::twain {
namespace {

using lumo::test::ScopedEnv;

// The data source's own resource table, as its language libraries must match it.
const LumoResourceTable& OwnTable() {
  const std::string path = (lumo::test::StageDir() / "lib/lumo/twain_32/Lumo32.ds").string();
  // RTLD_NOLOAD finds the library only if it is already loaded, so a StagedLibrary for it must be
  // alive, as source_ is in the fixture. That one also keeps the table valid after the dlclose
  // below, which gives back just the reference taken here.
  void* object = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(object, nullptr);
  const auto* info = static_cast<const LumoModuleInfo*>(dlsym(object, "lumo_module_info"));
  EXPECT_NE(info, nullptr);
  dlclose(object);
  return *info->resources;
}

// The buffer starts zeroed, so an id the module lacks reads as an empty string instead of stale
// bytes.
std::string String(HMODULE module, UINT id) {
  char text[256] = {};
  LoadStringA(module, id, text, sizeof text);
  return text;
}

// LC_ALL and LC_MESSAGES take precedence over LANG by the POSIX rules, so both are overridden here
// for the length of a test. Each test then chooses its language through LANG alone.
class LanguageTest : public testing::Test {
 protected:
  lumo::test::StagedLibrary source_{"twain_32/Lumo32.ds"};
  ScopedEnv all_{"LC_ALL", nullptr};
  ScopedEnv messages_{"LC_MESSAGES", nullptr};
};

TEST_F(LanguageTest, AJapaneseLocaleTakesTheJapaneseLibrary) {
  ScopedEnv lang("LANG", "ja_JP.SJIS");
  const LanguageResources chosen(source_.module(), OwnTable());
  EXPECT_NE(chosen.module(), source_.module());
  EXPECT_TRUE(chosen.external());
  EXPECT_TRUE(chosen.japanese_font());
  // Compared as raw bytes; the octal escapes keep them independent of the encoding of this source.
  EXPECT_EQ(String(chosen.module(), 22), "\216B\211e\202\305\202\253\202\334\202\267");
  EXPECT_EQ(String(chosen.module(), 29), "Lumo TWAIN_32 Japanese Resource.");
  EXPECT_NE(FindResourceA(chosen.module(), MAKEINTRESOURCEA(109), "WAVE"), nullptr);
}

// Keeping its own resources means the very same module handle, not a copy, and neither the
// external nor the Japanese font flag set.
TEST_F(LanguageTest, OtherLocalesKeepTheDataSourcesOwnResources) {
  for (const char* locale : {"en_US.UTF-8", "de_DE", "C", ""}) {
    ScopedEnv lang("LANG", locale);
    const LanguageResources chosen(source_.module(), OwnTable());
    EXPECT_EQ(chosen.module(), source_.module()) << locale;
    EXPECT_FALSE(chosen.external());
    EXPECT_FALSE(chosen.japanese_font());
    EXPECT_EQ(String(chosen.module(), 29), "Lumo TWAIN_32 English Resource.");
  }
}

TEST_F(LanguageTest, ALibraryMissingAnIdOfOursIsNotUsed) {
  ScopedEnv lang("LANG", "ja_JP");
  const LumoResourceTable& own = OwnTable();
  std::vector<LumoStringResource> strings(own.strings, own.strings + own.string_count);
  // The Japanese library has no string 999, so it no longer covers the table and the choice falls
  // back to the data source despite the Japanese locale.
  strings.push_back({999, "only in the data source"});
  // The table only points into the vector, so strings must outlive it and must not grow from here
  // on.
  const LumoResourceTable more{static_cast<uint32_t>(strings.size()), strings.data(),
                               own.resource_count, own.resources};
  const LanguageResources chosen(source_.module(), more);
  EXPECT_EQ(chosen.module(), source_.module());
  EXPECT_FALSE(chosen.external());

  // With no strings in the table, the lone dialog 4242 decides the answer, which shows that
  // resources are checked as well as strings. The module's own table is the counterpart that must
  // pass.
  const LumoResource dialog{nullptr, RT_DIALOG, nullptr, 4242, nullptr, 0};
  const LumoResourceTable oneDialog{0, nullptr, 1, &dialog};
  EXPECT_FALSE(CarriesResources(source_.module(), oneDialog));
  EXPECT_TRUE(CarriesResources(source_.module(), own));
}

// JPN gives JP in the name. A one-letter language is used as it is, while an empty or null one
// gives no name at all rather than one without a language.
TEST(LanguageLibraryName, TakesTheFirstTwoLettersOfTheLanguage) {
  EXPECT_EQ(LanguageLibraryName("JPN"), "lumo32JP.dll");
  EXPECT_EQ(LanguageLibraryName("ENU"), "lumo32EN.dll");
  EXPECT_EQ(LanguageLibraryName("J"), "lumo32J.dll");
  EXPECT_EQ(LanguageLibraryName(""), "");
  EXPECT_EQ(LanguageLibraryName(nullptr), "");
}

}  // namespace
}  // namespace lumo::twain
