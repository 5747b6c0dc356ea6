// The device list is loaded as an outside program would: by file, binding the export by name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/scoped_env.h"

namespace {

using QueryCertification = int32_t (*)(const char*);

class DeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = (lumo::test::StageDir() / "lib/lumo/twain_32/lumo32dc.dll").string();
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    query_ = reinterpret_cast<QueryCertification>(dlsym(library_, "QueryCertification"));
    ASSERT_NE(query_, nullptr);
  }
  void TearDown() override {
    if (library_ != nullptr) dlclose(library_);
  }

  void* library_ = nullptr;
  QueryCertification query_ = nullptr;
};

struct Case {
  const char* description;
  int32_t expected;
};

TEST_F(DeviceListTest, AcceptsOnlyDescriptionsStartingWithAListedName) {
  const Case cases[] = {
      {"LUMO USB Camera", 1},       // short name in capitals, more words after it
      {"lumo", 1},                  // exactly the prefix
      {"Orvik Vistrel", 1},         // a prefix itself
      {"orvik vistrel", 1},         // the same without case
      {"ORVIK TZ-rv417 Video", 1},  // hyphen and digits compare as they are
      {"Tessel Vistrel Capture", 1},
      {"Vistrel", 1},
      {"Vistre", 0},  // shorter than every prefix it starts
      {"Orvik Vistre", 0},
      {"My Orvik Vistrel", 0},  // the name must stand at the start
      {" lumo", 0},
      {"", 0},
      {"Microsoft WDM Image Capture", 0},
      {"lum\xC3\xB6", 0},  // folding covers A-Z only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query_(c.description), c.expected) << '"' << c.description << '"';
  }
}

TEST_F(DeviceListTest, LeavesTheDescriptionUnchangedAndRefusesNull) {
  char description[] = "LUMO Camera";
  EXPECT_EQ(query_(description), 1);
  EXPECT_STREQ(description, "LUMO Camera");
  EXPECT_EQ(query_(nullptr), 0);
}

}  // namespace
