// Injected failures of file opens.
#include "platform/base/faults.h"

#include <gtest/gtest.h>

namespace {

class OpenFaults : public testing::Test {
 protected:
  // Injected patterns outlive the call that sets them, so they are cleared even after a failed
  // test.
  void TearDown() override { lumo::base::FailOpenMatching(""); }
};

TEST_F(OpenFaults, MatchingPathsFailUntilCleared) {
  using lumo::base::FailOpenMatching;
  using lumo::base::OpenFailureFor;
  EXPECT_EQ(OpenFailureFor("C:\\any\\file.txt"), 0u);
  FailOpenMatching("*\\LUMOPLUG\\*.dll");
  FailOpenMatching("\\\\.\\LUMODRV?\\*", ERROR_FILE_NOT_FOUND);
  // No error was named for this pattern, so the default, ERROR_ACCESS_DENIED, is expected.
  EXPECT_EQ(OpenFailureFor("lib\\lumoplug\\BUSXFER.DLL"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OpenFailureFor("\\\\.\\LUMODRV0\\Channel2"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenFailureFor("lib\\BUSXFER.DLL"), 0u);
  EXPECT_EQ(OpenFailureFor(nullptr), 0u);

  // Giving the same pattern again must replace its error.
  FailOpenMatching("*\\LUMOPLUG\\*.dll", ERROR_SHARING_VIOLATION);
  EXPECT_EQ(OpenFailureFor("x\\LUMOPLUG\\a.dll"), ERROR_SHARING_VIOLATION);
  // An empty pattern clears both rules at once.
  FailOpenMatching("");
  EXPECT_EQ(OpenFailureFor("x\\LUMOPLUG\\a.dll"), 0u);
  EXPECT_EQ(OpenFailureFor("\\\\.\\LUMODRV0\\Channel2"), 0u);
}

}  // namespace
