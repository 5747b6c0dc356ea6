// Pictures are written beside their name and renamed into place, so a reader sees a whole file
// or none, and nothing that already stands at the temporary name is written through.
#include "tools/lumocap/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/support/scoped_env.h"

namespace lumo::capture {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
  const test::TempDir folder;
  const fs::path picture = folder.path() / "frame-0001.bmp";
  std::ofstream(picture) << "old";
  ASSERT_EQ(WriteFileAtomically(picture, Bytes("new picture")), "");
  EXPECT_EQ(ReadAll(picture), "new picture");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A file linked in at the temporary name beforehand (by another user of a shared folder, or
// left by a crashed run) keeps its content.
TEST(WriteFileAtomically, NeverWritesThroughALinkAtTheTemporaryName) {
  const test::TempDir folder;
  const fs::path victim = folder.path() / "victim";
  std::ofstream(victim) << "precious";
  const fs::path picture = folder.path() / "frame-0001.png";
  const fs::path temporary =
      folder.path() / (".frame-0001.png." + std::to_string(getpid()) + ".tmp");
  fs::create_hard_link(victim, temporary);
  const fs::path linkedProbe = folder.path() / (".probe." + std::to_string(getpid()) + ".tmp");
  fs::create_symlink(victim, linkedProbe);

  ASSERT_EQ(WriteFileAtomically(picture, Bytes("picture")), "");
  ASSERT_EQ(CheckWritable(folder.path()), "");
  EXPECT_EQ(ReadAll(victim), "precious");
  EXPECT_EQ(ReadAll(picture), "picture");
}

TEST(WriteFileAtomically, ReportsAFolderThatIsNotThere) {
  const test::TempDir folder;
  const std::string error = WriteFileAtomically(folder.path() / "missing" / "x.png", Bytes("x"));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_NE(CheckWritable(folder.path() / "missing"), "");
}

}  // namespace
}  // namespace lumo::capture
