/*
 * Checks that FormatDevicePath puts the device number in place of the first %d, copies the rest
 * literally and keeps the result inside the caller's buffer.
 */
#include "transport/device_channel.h"

#include <gtest/gtest.h>

namespace lumo::transport {
namespace {

TEST(DeviceChannelTest, DeviceNumberFillsThePlaceholderOnly) {
  struct Case {
    const char* format;
    int device;
    const char* path;
  };
  const Case cases[] = {
      {"\\\\.\\LUMODRV%d\\Channel2", 7, "\\\\.\\LUMODRV7\\Channel2"},
      {"\\\\.\\MIREL%d\\Channel0", 0, "\\\\.\\MIREL0\\Channel0"},
      {"\\\\.\\LUMODRV\\Channel2", 3, "\\\\.\\LUMODRV\\Channel2"},
      // Other conversions are text, never arguments.
      {"%s%n%d%d", 4, "%s%n4%d"},
  };
  for (const Case& c : cases) {
    char path[64];
    FormatDevicePath(c.format, c.device, path, sizeof path);
    EXPECT_STREQ(path, c.path) << c.format;
  }
}

TEST(DeviceChannelTest, LongFormatIsCutToThePathBuffer) {
  char path[8];
  // The full text would be ABCDEF12GHIJ; eight bytes hold seven characters and the terminator, so
  // the cut can fall inside the number.
  FormatDevicePath("ABCDEF%dGHIJ", 12, path, sizeof path);
  EXPECT_STREQ(path, "ABCDEF1");
}

}  // namespace
}  // namespace lumo::transport
