// Pictures are written beside their name and renamed into place, so a reader sees a whole file
// or none, and nothing that already stands at the temporary name is written through.
#include "tools/lumocap/atomic_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/support/ended_process.h"
#include "tests/support/scoped_env.h"

namespace lumo::capture {
namespace {

namespace fs = std::filesystem;

// A missing file reads as empty text, so comparing with the expected content also fails when the
// file is not there.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The span only points into the text. In calls such as Bytes("x") the temporary string lives until
// the whole statement ends, which covers the write.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(WriteFileAtomically, ReplacesTheFileAndLeavesNothingElse) {
  const test::TempDir folder;
  const fs::path picture = folder.path() / "frame-0001.bmp";
  // The unnamed stream is closed at the end of the statement, so the old content is in the file
  // before the write under test begins.
  std::ofstream(picture) << "old";
  ASSERT_EQ(WriteFileAtomically(picture, Bytes("new picture")), "");
  EXPECT_EQ(ReadAll(picture), "new picture");
  // The picture is the only entry left, which shows that the temporary file was renamed and not
  // copied.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// A file linked in at the temporary name beforehand (by another user of a shared folder, or
// left by a crashed run) keeps its content.
TEST(WriteFileAtomically, NeverWritesThroughALinkAtTheTemporaryName) {
  const test::TempDir folder;
  const fs::path victim = folder.path() / "victim";
  std::ofstream(victim) << "precious";
  const fs::path picture = folder.path() / "frame-0001.png";
  // This must be the very name the writer uses: a dot, the file name, the process number and
  // ".tmp". If the writer's naming changes, change it here too, or the links stand where nothing
  // is written and the test passes without proving anything.
  const fs::path temporary =
      folder.path() / (".frame-0001.png." + std::to_string(getpid()) + ".tmp");
  // A hard link shares the victim's content, so truncating or writing the file found at this name
  // would destroy "precious". The probe's name gets a symbolic link instead, so both kinds of link
  // are covered.
  fs::create_hard_link(victim, temporary);
  const fs::path linkedProbe = folder.path() / (".probe." + std::to_string(getpid()) + ".tmp");
  fs::create_symlink(victim, linkedProbe);

  ASSERT_EQ(WriteFileAtomically(picture, Bytes("picture")), "");
  // The check must succeed although its probe name is taken, and must not write through the link
  // either.
  ASSERT_EQ(CheckWritable(folder.path()), "");
  EXPECT_EQ(ReadAll(victim), "precious");
  EXPECT_EQ(ReadAll(picture), "picture");
}

TEST(WriteFileAtomically, KeepsAnExistingFileWhenAsked) {
  const test::TempDir folder;
  const fs::path picture = folder.path() / "frame-0001.png";
  std::ofstream(picture) << "mine";
  const std::string error = WriteFileAtomically(picture, Bytes("new"), Existing::kKeep);
  EXPECT_NE(error.find("exists and is not replaced"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(picture), "mine");
  // A refused write must also clean up: the user's file is the only entry left.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "the temporary file is left";
  // Existing::kKeep guards only names that are taken; a free name is written as usual.
  ASSERT_EQ(WriteFileAtomically(folder.path() / "frame-0002.png", Bytes("new"), Existing::kKeep),
            "");
  EXPECT_EQ(ReadAll(folder.path() / "frame-0002.png"), "new");
}

// Only what this program's writers leave, of names it writes, of writers that are gone; never a
// folder.
TEST(RemoveStaleTemporaries, RemovesOnlyTheLeftoversOfEndedWriters) {
  const test::TempDir folder;
  // A process that has ended stands for a killed writer, and the test's own process for one still
  // at work.
  const std::string dead = std::to_string(test::EndedProcessId());
  const std::string alive = std::to_string(getpid());
  // The probe goes although the name test below accepts only "frame-" names: leftovers of the
  // writability check are recognised without it.
  const std::vector<std::string> gone = {".frame-0001.png." + dead + ".tmp",
                                         ".probe." + dead + ".tmp"};
  // Each name misses one condition for removal: the writer still runs (this process, then process
  // 1), the name test refuses "other", the ".tmp" ending is missing, the leading dot is missing,
  // or "x" stands where the process number belongs.
  const std::vector<std::string> stay = {
      ".frame-0001.png." + alive + ".tmp", ".frame-0001.png.1.tmp",
      ".other." + dead + ".tmp",           ".frame-0001.png." + dead,
      "frame-0001.png." + dead + ".tmp",   ".frame-0001.png.x.tmp"};
  for (const auto* names : {&gone, &stay}) {
    for (const std::string& name : *names) std::ofstream(folder.path() / name) << "x";
  }
  // The name meets every condition, with an ended writer and an accepted picture name, so only its
  // being a folder can save it.
  const fs::path folderOfThatName = folder.path() / (".frame-0002.png." + dead + ".tmp");
  fs::create_directory(folderOfThatName);

  const int removed = RemoveStaleTemporaries(
      folder.path(), [](std::string_view name) { return name.starts_with("frame-"); });
  // Two is the size of `gone`; the loops below then check name by name that the right two went.
  EXPECT_EQ(removed, 2);
  for (const std::string& name : gone) EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
  for (const std::string& name : stay) EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
  EXPECT_TRUE(fs::is_directory(folderOfThatName));
}

// Neither function creates a missing folder; both report it, so a caller has to create the folder
// first.
TEST(WriteFileAtomically, ReportsAFolderThatIsNotThere) {
  const test::TempDir folder;
  const std::string error = WriteFileAtomically(folder.path() / "missing" / "x.png", Bytes("x"));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_NE(CheckWritable(folder.path() / "missing"), "");
}

}  // namespace
}  // namespace lumo::capture
