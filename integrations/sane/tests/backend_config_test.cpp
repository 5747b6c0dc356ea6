// lumo.conf: where it is looked for, what it may say, and what a line it cannot read does.
#include "integrations/sane/backend_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scoped_env.h"

namespace lumo::sane {
namespace {

// The temporary stream closes at the end of the statement, so the text is on disk before the
// configuration is read.
void Write(const test::TempDir& folder, const std::string& text) {
  std::ofstream(folder.path() / "lumo.conf") << text;
}

// The unreadable lines come after the good ones, so a bad value that replaced or reset a limit
// would show: 2500 ms and 40 frames must survive a word, a negative number and a line with two
// values.
TEST(BackendConfig, ReadsTheLimitsAndSkipsWhatItCannotRead) {
  test::TempDir folder;
  Write(folder,
        "# comment\n"
        "warm-up-time 2500   # trailing comment\n"
        "\n"
        "warm-up-frames 40\n"
        "warm-up-frames many\n"
        "warm-up-time -3\n"
        "warm-up-time 1 2\n"
        "colour purple\n");
  const BackendConfig config = ReadBackendConfig({folder.str()});
  EXPECT_EQ(config.warmUp.timeout, std::chrono::milliseconds(2500));
  EXPECT_EQ(config.warmUp.maxFrames, 40);
}

// A folder without the file is passed over, and reading stops at the first that has it: 7, not 9.
// With no file at all the built-in limits hold.
TEST(BackendConfig, TheFirstFolderWithTheFileWins) {
  test::TempDir empty, first, second;
  Write(first, "warm-up-frames 7\n");
  Write(second, "warm-up-frames 9\n");
  EXPECT_EQ(ReadBackendConfig({empty.str(), first.str(), second.str()}).warmUp.maxFrames, 7);
  const BackendConfig defaults = ReadBackendConfig({empty.str()});
  EXPECT_EQ(defaults.warmUp.maxFrames, capture::WarmUpLimits{}.maxFrames);
  EXPECT_EQ(defaults.warmUp.timeout, capture::WarmUpLimits{}.timeout);
}

TEST(BackendConfig, FoldersComeFromSaneConfigDirWithTheDefaultsAfterATrailingColon) {
  {
    test::ScopedEnv only("SANE_CONFIG_DIR", "/a:/b");
    EXPECT_EQ(ConfigFolders(), (std::vector<std::string>{"/a", "/b"}));
  }
  test::ScopedEnv more("SANE_CONFIG_DIR", "/a:");
  const std::vector<std::string> folders = ConfigFolders();
  // Only the first and last folders are pinned down, which leaves room for other defaults between
  // them.
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders.front(), "/a");
  EXPECT_EQ(folders.back(), "/etc/sane.d");
}

}  // namespace
}  // namespace lumo::sane
