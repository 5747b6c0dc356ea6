// The device names a program can list: one per started camera, gone with the camera.
#include "platform/base/dos_devices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/kernel/kernel_test_api.h"
#include "tests/capture_harness.h"

namespace lumo::test {
namespace {

// The names lie end to end, each with its own terminator, and an empty name closes the list, so
// the loop steps over one string and its null at a time.
std::vector<std::string> DosDeviceNames() {
  char names[4096];
  const DWORD stored = QueryDosDeviceA(nullptr, names, sizeof names);
  EXPECT_GT(stored, 0u);
  std::vector<std::string> list;
  for (const char* name = names; *name != '\0'; name += std::strlen(name) + 1) {
    list.emplace_back(name);
  }
  return list;
}

TEST(DosDevices, ListEveryStartedCameraUntilItIsUnplugged) {
  PluggedCamera first("S1");
  // Plugged directly, because another PluggedCamera would first unplug every camera, including the
  // one above.
  const int second = kernel::PlugCamera("sim:L1");
  ASSERT_GT(second, 0);
  EXPECT_EQ(DosDeviceNames(), (std::vector<std::string>{"LUMODRV0", "LUMODRV1"}));

  char target[64];
  // The lower-case name checks that the lookup ignores case.
  EXPECT_GT(QueryDosDeviceA("lumodrv1", target, sizeof target), 0u);
  EXPECT_STRCASEEQ(target, "\\Device\\LUMODRV1");

  kernel::UnplugCamera(second);
  EXPECT_EQ(DosDeviceNames(), (std::vector<std::string>{"LUMODRV0"}));
  EXPECT_EQ(QueryDosDeviceA("LUMODRV1", target, sizeof target), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(DosDevices, TooSmallABufferFails) {
  PluggedCamera camera("L1");
  // Four bytes cannot hold even one name such as "LUMODRV0", which takes nine with its null.
  char names[4];
  EXPECT_EQ(QueryDosDeviceA(nullptr, names, sizeof names), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
}  // namespace lumo::test
