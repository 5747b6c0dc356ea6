// The staged bridge, controller, colour separation and transport on a simulated LUMO-L1,
// reached as the 16-bit capture driver reaches them. The 32-bit side is checked through the
// colour separation's own exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/record_translation.h"
#include "bridge/tests/thunk_client.h"
#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/size_table_entry.h"
#include "platform/base/registry.h"
#include "tests/support/scoped_env.h"

namespace lumo::bridge_test {
namespace {

// Calls the bridge's entries through its thunk table and compares the results with what the 32-bit
// controller and colour separation report when called directly. SetUp stores a registry value,
// connects the client, then loads the two 32-bit libraries from the staged folder and binds their
// exports. Opening the camera is left to each test through Open(), so that the closed state can be
// tested too. The tests then work on one open camera by both routes: a record written on one side
// is read back on the other. TearDown closes the camera before the libraries are released.
class BridgeOnSimulatedCamera : public testing::Test {
 protected:
  void SetUp() override {
    // The camera's VGA table, whose largest picture is 640 x 480.
    HKEY usb = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &usb, nullptr),
              ERROR_SUCCESS);
    // Stored before the client connects and before a camera is opened, so the setting is already
    // in place when the size table is chosen.
    const DWORD withoutFakeQvga = 0;
    RegSetValueExA(usb, "fQ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&withoutFakeQvga),
                   sizeof withoutFakeQvga);
    RegCloseKey(usb);

    ASSERT_TRUE(client_.Connect());
    // ThunkClient::At indexes the table without a bounds check, so the count is settled before an
    // entry is called.
    ASSERT_EQ(client_.table()->entryCount, bridge::kThunkEntryCount);
    const std::string folder = (test::StageDir() / "lib/lumo").string();
    controller_ = LoadLibraryA((folder + "/LUMOPLUG.DLL").c_str());
    colour_ = LoadLibraryA((folder + "/LUMOCLR.DLL").c_str());
    ASSERT_NE(controller_, nullptr);
    ASSERT_NE(colour_, nullptr);
    // An ASSERT inside Bind returns from Bind alone, so SetUp goes on to the next name; the
    // recorded fatal failure still keeps the test body from running.
    Bind(controller_, "_GetCCDInformation@8", getRow32_);
    Bind(colour_, "GetCSVideoSource", getSource32_);
    Bind(colour_, "SetCSVideoSource", setSource32_);
    Bind(colour_, "GetCSVideoFormat", getFormat32_);
    Bind(colour_, "SetCSVideoFormat", setFormat32_);
  }

  void TearDown() override {
    // TearDown also runs after a failed SetUp, when there may be no table to read the entry from.
    // The result is ignored because some tests never open the camera or have already closed it.
    if (client_.table() != nullptr) LUMOTHNK_ENTRY(client_, ClosePlugIn)();
    // Counted after the close, so the close's own prolog and epilog are covered as well.
    EXPECT_EQ(base::ThunkNesting(), 0) << "a prolog without its epilog";
    if (colour_ != nullptr) FreeLibrary(colour_);
    if (controller_ != nullptr) FreeLibrary(controller_);
  }

  // The signature is deduced from the field passed in, so the field's declared type must match the
  // export; the cast would hide a difference.
  template <typename Function>
  static void Bind(HMODULE module, const char* name, Function*& function) {
    function = reinterpret_cast<Function*>(GetProcAddress(module, name));
    ASSERT_NE(function, nullptr) << name;
  }

  // A fatal failure here returns from this helper only, which is why the tests wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  void Open() {
    // Starts at -1 so that the zeros expected in left and top prove that the entry wrote them.
    Rect16 picture{-1, -1, -1, -1};
    ASSERT_EQ(LUMOTHNK_ENTRY(client_, OpenPlugIn)(&picture), 1);
    EXPECT_EQ(picture.left, 0);
    EXPECT_EQ(picture.top, 0);
    EXPECT_EQ(picture.right, 640);
    EXPECT_EQ(picture.bottom, 480);
  }

  CSVideoSource Source32() const {
    CSVideoSource source{};
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a function returning void.
    // After a failure the caller goes on with whatever the record holds.
    EXPECT_EQ(getSource32_(&source), 1);
    return source;
  }

  ThunkClient client_;
  HMODULE controller_ = nullptr;
  HMODULE colour_ = nullptr;
  int32_t (*getRow32_)(int32_t, SizeTableEntry*) = nullptr;
  int32_t (*getSource32_)(CSVideoSource*) = nullptr;
  int32_t (*setSource32_)(const CSVideoSource*) = nullptr;
  int32_t (*getFormat32_)(CSVideoFormat*) = nullptr;
  int32_t (*setFormat32_)(CSVideoFormat*) = nullptr;
};

TEST_F(BridgeOnSimulatedCamera, OpensAndDescribesTheSizeTableInSixteenBitRows) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const int32_t rows = LUMOTHNK_ENTRY(client_, GetNumberOfVideoSize)();
  ASSERT_GT(rows, 0);
  for (int16_t index = 0; index < rows; ++index) {
    SCOPED_TRACE(index);
    SizeTableEntry row32{};
    ASSERT_EQ(getRow32_(index, &row32), 1);
    SizeTableEntry16 expected{};
    // The expected row comes from the bridge's own translation, so the loop proves that the entry
    // applies it to the right row, not that the translation is right.
    bridge::Narrow(row32, expected);
    SizeTableEntry16 row16;
    // A byte the entry leaves unwritten stays 0xEE and shows up in the byte comparison.
    std::memset(&row16, 0xEE, sizeof row16);
    ASSERT_EQ(LUMOTHNK_ENTRY(client_, GetCCDInformation)(index, &row16), 1);
    EXPECT_EQ(std::memcmp(&row16, &expected, sizeof row16), 0);
  }
  SizeTableEntry16 row0{};
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, GetCCDInformation)(0, &row0), 1);
  // Fixed numbers that do not depend on Narrow. The frame is larger than the 640 x 480 picture, by
  // 20 columns and 2 lines.
  EXPECT_EQ(row0.FrameWidth, 660);
  EXPECT_EQ(row0.FrameHeight, 482);
}

TEST_F(BridgeOnSimulatedCamera, SourceCrossesInBothDirections) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Starting from the live record keeps the other fields at values the colour separation already
  // holds.
  CSVideoSource manual = Source32();
  manual.AutoWhiteBalance = 0;
  manual.Red = -100;
  ASSERT_EQ(setSource32_(&manual), 1);

  CSVideoSource16 source16{};
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, GetCSVideoSource)(&source16), 1);
  uint8_t red[2];
  // Read as raw bytes at offset 20 to pin the 16-bit layout as well as the value: -100 is 0xFF9C
  // in 16 bits, stored low byte first as 9C FF.
  std::memcpy(red, reinterpret_cast<const uint8_t*>(&source16) + 20, sizeof red);
  EXPECT_EQ(red[0], 0x9C);
  EXPECT_EQ(red[1], 0xFF);
  EXPECT_EQ(source16.Shutter, manual.Shutter);
  EXPECT_EQ(source16.GainMax, manual.GainMax);

  source16.Sharpness = 2;
  // A negative value checks the sign on the way up: -7 is 0xFFF9 in 16 bits and would arrive as
  // 65529 if widened without its sign.
  source16.Blue = -7;
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, SetCSVideoSource)(&source16), 1);
  const CSVideoSource stored = Source32();
  EXPECT_EQ(stored.Sharpness, 2);
  EXPECT_EQ(stored.Blue, -7);
  // Red and Shutter were not changed on the 16-bit side, so they must survive being narrowed and
  // widened again.
  EXPECT_EQ(stored.Red, -100);
  EXPECT_EQ(stored.Shutter, manual.Shutter);
}

TEST_F(BridgeOnSimulatedCamera, FormatComesBackCompletedAndRejectionStillAnswersOne) {
  ASSERT_NO_FATAL_FAILURE(Open());
  CSVideoFormat16 format16{};
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, GetCSVideoFormat)(&format16), 1);
  const CSVideoFormat16 current = format16;

  CSVideoFormat16 rejected = current;
  rejected.ColorFormat = 9;
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, SetCSVideoFormat)(&rejected), 1);
  // The same record sent straight to the colour separation answers 0, which shows that the 1 above
  // does not mean the format was accepted.
  CSVideoFormat direct = bridge::Widen(rejected);
  EXPECT_EQ(setFormat32_(&direct), 0) << "the colour separation accepts what it should reject";

  // Defaults left at 0 are completed by the colour separation and copied back.
  CSVideoFormat16 defaults = current;
  defaults.ActiveLeft = defaults.ActiveRight = defaults.ActiveTop = defaults.ActiveBottom = 0;
  defaults.BlackColumn = 0;
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, SetCSVideoFormat)(&defaults), 1);
  // Read from the caller's own record: left went in as 0 and comes back as 2, top went in as 0 and
  // comes back as 1.
  EXPECT_EQ(defaults.ActiveLeft, 2);
  EXPECT_EQ(defaults.ActiveTop, 1);
  EXPECT_EQ(defaults.ActiveWidth % 4, 0);
  EXPECT_NE(defaults.BlackColumn, 0);
  CSVideoFormat stored{};
  ASSERT_EQ(getFormat32_(&stored), 1);
  // Begins as a copy of the record it is compared with, so bytes that Narrow does not write cannot
  // cause a difference.
  CSVideoFormat16 stored16 = defaults;
  bridge::Narrow(stored, stored16);
  EXPECT_EQ(std::memcmp(&stored16, &defaults, sizeof defaults), 0);
}

TEST_F(BridgeOnSimulatedCamera, CapturesIntoTheDescribedBitmap) {
  ASSERT_NO_FATAL_FAILURE(Open());
  BITMAPINFOHEADER header{};
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, InitDestBIHeader)(&header), 1);
  ASSERT_GT(header.biSizeImage, 0u);
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, CheckDestFormat)(&header), 1);
  BITMAPINFOHEADER accepted{};
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, GetDestFormat)(&accepted), 1);
  EXPECT_EQ(accepted.biSizeImage, header.biSizeImage);

  constexpr uint8_t kSentinel = 0xA5;
  // Sized exactly as the header describes, as a 16-bit caller would allocate it.
  std::vector<uint8_t> image(header.biSizeImage, kSentinel);
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, CaptureFromDevice)(image.data()), 1);
  // Real pixels may happen to equal the sentinel, so the test asks for fewer than half such bytes
  // instead of none.
  EXPECT_LT(std::count(image.begin(), image.end(), kSentinel),
            static_cast<std::ptrdiff_t>(image.size() / 2));
}

TEST_F(BridgeOnSimulatedCamera, HardwareTextFillsAPositiveSizeAndNoMore) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The largest size a signed 16-bit argument can carry.
  constexpr int16_t kSize = 32767;
  constexpr char kGuard = 0x5A;
  std::vector<char> text(kSize + 64, kGuard);
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, GetHardwareInformation)(text.data(), kSize), 1);
  EXPECT_NE(text[0], '\0');
  // The 64 bytes from offset 32767 on lie outside the stated size and must keep the guard value.
  EXPECT_TRUE(std::all_of(text.begin() + kSize, text.end(), [](char c) { return c == kGuard; }));
}

TEST_F(BridgeOnSimulatedCamera, HardwareTextRefusesASizeOfZeroOrLess) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Room for what a size read as unsigned would clear, so a wrong reading shows as cleared
  // bytes rather than as a write past the buffer.
  constexpr char kGuard = 0x5A;
  std::vector<char> text(0x10000 + 64, kGuard);
  // Read as unsigned, -1 would be 65535 and -32768 would be 32768; both fit in the 65536 bytes
  // ahead of the spare 64.
  for (const int16_t size : {int16_t{0}, int16_t{-1}, int16_t{-5}, int16_t{-32768}}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(LUMOTHNK_ENTRY(client_, GetHardwareInformation)(text.data(), size), 0);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c == kGuard; }));
  }
}

TEST_F(BridgeOnSimulatedCamera, NullRecordsReachTheExportsAsNull) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // The four colour separation entries answer 1 for a null record, while the entries after them
  // answer 0.
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, GetCSVideoSource)(nullptr), 1);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, SetCSVideoSource)(nullptr), 1);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, SetCSVideoFormat)(nullptr), 1);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, GetCSVideoFormat)(nullptr), 1);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, GetCCDInformation)(0, nullptr), 0);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, RegisterSaveVideoFormat)(nullptr), 0);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, RegisterSaveVideoSource)(nullptr), 0);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, GetDestFormat)(nullptr), 0);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, CaptureFromDevice)(nullptr), 0);
  // The size is valid here, so the null buffer is the reason for the refusal.
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, GetHardwareInformation)(nullptr, 64), 0);
  // The open camera is untouched by all of it.
  EXPECT_GT(Source32().ShutterMax, 0);
}

TEST_F(BridgeOnSimulatedCamera, OpeningTwiceOrWithoutARectangleFails) {
  // Open() succeeds right after this, so the refused call cannot have left a camera open.
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, OpenPlugIn)(nullptr), 0);
  ASSERT_NO_FATAL_FAILURE(Open());
  Rect16 again{7, 7, 7, 7};
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, OpenPlugIn)(&again), 0);
  EXPECT_EQ(again.right, 7) << "a failed open changed the caller's rectangle";
}

TEST_F(BridgeOnSimulatedCamera, DialogsWithoutACameraPassTheirRefusalOn) {
  // ThunkCall itself answers 0 when it refuses or catches an exception, so -1 has to come from the
  // forwarded call.
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, VideoSourceDialog)(0), -1);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, VideoFormatDialog)(0), -1);
}

TEST_F(BridgeOnSimulatedCamera, MultiThreadControlNeedsAnOpenCamera) {
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, MultiThreadControl)(0), 0);
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, MultiThreadControl)(0), 1);
  // Closed by hand to reach the state after a close; TearDown then closes a second time.
  ASSERT_EQ(LUMOTHNK_ENTRY(client_, ClosePlugIn)(), 1);
  EXPECT_EQ(LUMOTHNK_ENTRY(client_, MultiThreadControl)(1), 0);
}

}  // namespace
}  // namespace lumo::bridge_test
