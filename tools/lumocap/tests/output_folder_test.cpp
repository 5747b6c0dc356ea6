// A run that fails takes back the folders it made for its pictures, and only those.
#include "tools/lumocap/output_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/scoped_env.h"

namespace lumo::capture {
namespace {

namespace fs = std::filesystem;

// Three levels are missing here, so Prepare has to make a, a/b and a/b/pictures. The inner block
// ends without a call to Keep, which is what counts as a failed run.
TEST(OutputFolder, AFailedRunRemovesTheFoldersItCreated) {
  const test::TempDir work;
  const fs::path pictures = work.path() / "a" / "b" / "pictures";
  {
    OutputFolder folder;
    ASSERT_EQ(folder.Prepare(pictures), "");
    EXPECT_TRUE(fs::is_directory(pictures));
  }
  // Looking at the topmost folder made also covers the two below it; the work folder was there
  // before Prepare and must survive.
  EXPECT_FALSE(fs::exists(work.path() / "a"));
  EXPECT_TRUE(fs::exists(work.path()));
}

TEST(OutputFolder, KeepsWhatWasThereAndWhatHoldsFiles) {
  const test::TempDir work;
  const fs::path existing = work.path() / "existing";
  fs::create_directory(existing);
  {
    OutputFolder folder;
    ASSERT_EQ(folder.Prepare(existing / "new"), "");
    // The temporary stream closes at the end of this statement, so the picture is on disk before
    // the folder's destructor runs.
    std::ofstream(existing / "new" / "frame-0001.png") << "x";
  }
  EXPECT_TRUE(fs::exists(existing / "new" / "frame-0001.png"));
  {
    OutputFolder folder;
    ASSERT_EQ(folder.Prepare(existing), "");
  }
  EXPECT_TRUE(fs::is_directory(existing));
}

TEST(OutputFolder, AKeptFolderStays) {
  const test::TempDir work;
  {
    OutputFolder folder;
    ASSERT_EQ(folder.Prepare(work.path() / "out"), "");
    folder.Keep();
  }
  EXPECT_TRUE(fs::is_directory(work.path() / "out"));
}

TEST(OutputFolder, SaysWhyItCannotBeMade) {
  const test::TempDir work;
  // A plain file stands where a parent folder is needed, so the folder cannot be made, whatever
  // rights the user has.
  std::ofstream(work.path() / "file") << "x";
  OutputFolder folder;
  const std::string error = folder.Prepare(work.path() / "file" / "out");
  EXPECT_NE(error.find("cannot create folder"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumo::capture
