// The library as its callers see it: loaded by file name, bound by export name.
#include <gtest/gtest.h>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/locale.h"
#include "platform/base/registry.h"
#include "transport/tests/busxfer_library.h"
#include "transport/tests/fake_driver.h"

namespace lumo::transport::test {
namespace {

// Starts each test with an empty fake driver and without the stored USB settings, so that results
// depend on the library's defaults.
class BusxferExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(lib_.module, nullptr);
    FakeDriver::Instance().Reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB");
  }
  void TearDown() override {
    // TearDown runs even when SetUp's assertion failed, and the export may then be unbound.
    if (lib_.CloseTransDLL != nullptr) lib_.CloseTransDLL();
  }
  BusxferLibrary lib_;
};

TEST_F(BusxferExportsTest, ExportsAnswerByOrdinalToo) {
  // Listed in ordinal order: names[0] belongs to ordinal 1.
  const char* const names[] = {
      "OpenTransDLL",    "CloseTransDLL",   "GetFrameTransDLL",       "GetDMATransDLL",
      "GetInfoTransDLL", "SettingTransDLL", "GetHardwareInformation", "TransDLLSystemInformation"};
  for (WORD ordinal = 1; ordinal <= 8; ++ordinal) {
    EXPECT_EQ(GetProcAddress(lib_.module, MAKEINTRESOURCEA(ordinal)),
              GetProcAddress(lib_.module, names[ordinal - 1]))
        << names[ordinal - 1];
  }
}

TEST_F(BusxferExportsTest, DisplayNameFollowsTheLocaleAtLoad) {
  char language[16] = "";
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language);
  const bool japanese = strcasecmp(language, "jpn") == 0;
  // Neither valid answer, so a request that wrote nothing would fail the comparison below.
  int32_t flag = -1;
  ASSERT_EQ(lib_.TransDLLSystemInformation(4, &flag), 1);
  EXPECT_EQ(flag, japanese ? 1 : 0) << language;

  char name[64];
  // Leaves no terminator in the buffer, so the one strlen finds has to come from the call.
  std::memset(name, 'x', sizeof name);
  const int32_t copied = lib_.GetInfoTransDLL(name);
  EXPECT_EQ(copied, static_cast<int32_t>(std::strlen(name)));
  EXPECT_EQ(japanese, std::string(name) != "Universal Serial Bus") << name;

  flag = 0;
  // Request 3 with 0 switches to the English name even under a Japanese locale; its 20 characters
  // are the count returned next.
  ASSERT_EQ(lib_.TransDLLSystemInformation(3, &flag), 1);
  EXPECT_EQ(lib_.GetInfoTransDLL(name), 20);
  EXPECT_STREQ(name, "Universal Serial Bus");
  EXPECT_EQ(lib_.GetInfoTransDLL(nullptr), 0);
}

TEST_F(BusxferExportsTest, ClosedTransportAnswersSafely) {
  CSVideoFormat format{};
  format.FrameWidth = 32;
  format.FrameHeight = 8;
  // The frame is 32 x 8, so a closed transport must clear 256 bytes and leave byte 256 at 0xEE.
  std::vector<uint8_t> frame(512, 0xEE);
  EXPECT_EQ(lib_.GetFrameTransDLL(frame.data(), &format, 200, 600), 0);
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(frame[i], 0) << i;
  EXPECT_EQ(frame[256], 0xEE);
  EXPECT_EQ(lib_.GetFrameTransDLL(nullptr, &format, 0, 0), 0);
  EXPECT_EQ(lib_.GetFrameTransDLL(frame.data(), nullptr, 0, 0), 0);

  int32_t dma = 7;
  EXPECT_EQ(lib_.GetDMATransDLL(&dma), 1);
  EXPECT_EQ(dma, 0);
  EXPECT_EQ(lib_.GetDMATransDLL(nullptr), 0);

  char text[4] = "abc";
  // A length of 1 has room for the terminator alone.
  EXPECT_EQ(lib_.GetHardwareInformation(text, 1), 1);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(lib_.GetHardwareInformation(nullptr, 10), 0);

  EXPECT_EQ(lib_.OpenTransDLL(nullptr), 0);
  EXPECT_EQ(lib_.CloseTransDLL(), 1);
  int32_t data = 3;
  // An unknown request must fail and leave the caller's value as it was.
  EXPECT_EQ(lib_.TransDLLSystemInformation(0x1234, &data), 0);
  EXPECT_EQ(data, 3);
}

TEST_F(BusxferExportsTest, OpensAndCapturesWithItsOwnProfiles) {
  FakeDriver& driver = FakeDriver::Instance();
  driver.AddChannel("LUMODRV0\\Channel3");  // an S2
  DeviceProfile record{};
  ASSERT_EQ(lib_.OpenTransDLL(&record), 1);
  EXPECT_EQ(record.RecordSize, 1824);
  EXPECT_EQ(record.RowCount, 5);
  EXPECT_EQ(record.CfaType, 512);

  CSVideoFormat format{};
  // A size table row has the layout of the start of CSVideoFormat, so it can be copied over it
  // directly.
  std::memcpy(&format, &record.Rows[2], sizeof(SizeTableEntry));
  // Row 2 is 166 x 122, which makes 20252 image bytes; the other 2048 leave room behind the image.
  std::vector<uint8_t> frame(166 * 122 + 2048);
  // Multi-thread mode by default: the call lends the buffer and returns 0.
  EXPECT_EQ(lib_.GetFrameTransDLL(frame.data(), &format, 200, 1200), 0);
  EXPECT_EQ(lib_.CloseTransDLL(), 1);

  int32_t off = 0;
  // Request 1 with 0 turns multi-thread mode off before the next open, and request 2 reads the
  // mode back.
  ASSERT_EQ(lib_.TransDLLSystemInformation(1, &off), 1);
  ASSERT_EQ(lib_.OpenTransDLL(&record), 1);
  int32_t mode = -1;
  ASSERT_EQ(lib_.TransDLLSystemInformation(2, &mode), 1);
  EXPECT_EQ(mode, 0);
  // In the caller's thread the frame is complete on return, so the result is 1 and the buffer can
  // be checked at once.
  EXPECT_EQ(lib_.GetFrameTransDLL(frame.data(), &format, 200, 1200), 1);
  EXPECT_NE(driver.FrameIn(frame.data(), 166 * 122), 0u);
}

}  // namespace
}  // namespace lumo::transport::test
