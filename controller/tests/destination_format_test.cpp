// Destination formats and their conversion through the controller's exports, with the camera
// tables of the built-in profiles served by a fake plug-in.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controller/tests/camera_profiles.h"
#include "controller/tests/controller_harness.h"
#include "controller/tests/fakes/fake_world.h"
#include "controller/tests/settings_registry.h"

namespace lumo::controller_test {
namespace {

class DestinationFormat : public testing::Test {
 protected:
  ~DestinationFormat() override { FakeWorld::Get().Reset(); }

  // Call it once per test: a second call would copy BUS.DLL onto itself and throw. Registry
  // settings the open should read must be stored before it. The world is reset first, so the
  // profile set next is the one the fake hands out.
  const ControllerApi& OpenWith(const DeviceProfile& profile) {
    FakeWorld::Get().Reset();
    FakeWorld::Get().defaultProfile = profile;
    harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
    EXPECT_TRUE(harness_.Load());
    RECT rect{};
    EXPECT_EQ(harness_.api().OpenPlugIn(&rect, 1), 1);
    return harness_.api();
  }

  // Builds an uncompressed, single-plane header with the standard size of 40 bytes. The control
  // word goes into the last field, biClrImportant.
  static BITMAPINFOHEADER Header(int32_t width, int32_t height, uint16_t bits,
                                 uint32_t control = 0) {
    return BITMAPINFOHEADER{40, width, height, 1, bits, 0, 0, 0, 0, 0, control};
  }

  // The format the controller last handed to the colour library, with its geometry completed by
  // the fake. It shows which capture the controller chose for a destination.
  static const CSVideoFormat& Colour() { return FakeWorld::Get().colourFormat; }

  // Declared before harness_, so it is destroyed after the controller has been unloaded.
  SettingsRegistry registry_;
  ControllerHarness harness_;
};

// The L1 table has ten rows but five sizes are offered, since rows 5-9 describe the whole field
// for the same sizes. Index 32 and raw index 40 are refused, and the 77 shows that a refused call
// leaves the caller's row alone.
TEST_F(DestinationFormat, SizeListsAndRowsAsOffered) {
  const ControllerApi& l1 = OpenWith(L1Profile());
  EXPECT_EQ(l1.GetNumberOfVideoSize(), 5);
  SizeTableEntry row{};
  ASSERT_EQ(l1.GetCCDInformation(3, &row), 1);
  EXPECT_EQ(row.FrameWidth, 372);
  EXPECT_EQ(row.FrameHeight, 290);
  EXPECT_EQ(row.RightMargin, 16);
  SizeTableEntry untouched{};
  untouched.FrameWidth = 77;
  EXPECT_EQ(l1.GetCCDInformation(32, &untouched), 0);
  EXPECT_EQ(l1.GetCCDInformation(0x80 + 40, &untouched), 0);
  EXPECT_EQ(untouched.FrameWidth, 77);
}

// Adding 0x80 to the index returns the table row as it stands: row 1 is 420 x 302 raw, but 340 x
// 242 once normalised.
TEST_F(DestinationFormat, ScaledTableRowsNormalisedOrRaw) {
  const ControllerApi& api = OpenWith(FakeQvgaProfile());
  EXPECT_EQ(api.GetNumberOfVideoSize(), 5);
  SizeTableEntry row{};
  ASSERT_EQ(api.GetCCDInformation(1, &row), 1);
  EXPECT_EQ(row.FrameWidth, 340);
  EXPECT_EQ(row.FrameHeight, 242);
  ASSERT_EQ(api.GetCCDInformation(0x81, &row), 1);
  EXPECT_EQ(row.FrameWidth, 420);
  EXPECT_EQ(row.FrameHeight, 302);
}

// With STILL24 and no zoom, a 352 x 288 picture is taken from whole-field row 5, 660 wide, not
// from its own window in row 3, 372 wide. SizeIndex still says 3. The stored image size is 1056
// bytes by 288 rows.
TEST_F(DestinationFormat, CifAtHighQualityCapturesTheWholeField) {
  registry_.SetText("Color Format", "STILL24", false);
  registry_.SetText("Zoom", "false", false);
  const ControllerApi& api = OpenWith(L1Profile());
  BITMAPINFOHEADER header = Header(352, 288, 24);
  ASSERT_EQ(api.CheckDestFormat(&header), 1);
  EXPECT_EQ(Colour().ColorFormat, 4);
  EXPECT_EQ(Colour().DisplaySize, 3);
  EXPECT_EQ(Colour().SizeIndex, 3);
  EXPECT_EQ(Colour().FrameWidth, 660);  // row 5, 640 x 480 of the whole field
  EXPECT_EQ(Colour().SizeFlags, 0x202);
  EXPECT_EQ(Colour().BitCount, 24);
  BITMAPINFOHEADER stored{};
  ASSERT_EQ(api.GetDestFormat(&stored), 1);
  EXPECT_EQ(stored.biSizeImage, 352u * 3 * 288);
}

// Bit 31 makes the word count: a low part of 0 gives ColorFormat 3 and 5 gives 4, while bit 30
// turns zoom on. A word that was used is cleared from the header. 0x40000005 lacks bit 31, so it
// stays in the header and its zoom bit has no effect. The cases share one open controller.
TEST_F(DestinationFormat, ControlWordChoosesQualityAndZoom) {
  struct Case {
    uint32_t control;
    uint16_t colorFormat;
    uint8_t zoom;
  };
  registry_.SetText("Color Format", "STILL24", false);
  const ControllerApi& api = OpenWith(L1Profile());
  for (const Case& c : {Case{0x80000000u, 3, 0}, Case{0xC0000005u, 4, 1}, Case{0x80000005u, 4, 0},
                        Case{0x40000005u, 4, 0}}) {
    SCOPED_TRACE(c.control);
    BITMAPINFOHEADER header = Header(352, 288, 24, c.control);
    ASSERT_EQ(api.CheckDestFormat(&header), 1);
    EXPECT_EQ(Colour().ColorFormat, c.colorFormat);
    EXPECT_EQ(Colour().Zoom, c.zoom);
    EXPECT_EQ(header.biClrImportant, (c.control & 0x80000000u) != 0 ? 0u : c.control);
  }
}

// Refused in turn: a size not offered, a compressed image, 32 bits, and a negative height, which
// means a top-down image. The format accepted earlier must survive all four, both in the
// controller and in the colour library.
TEST_F(DestinationFormat, RejectedHeadersChangeNothing) {
  const ControllerApi& api = OpenWith(L1Profile());
  BITMAPINFOHEADER accepted = Header(320, 240, 16);
  ASSERT_EQ(api.CheckDestFormat(&accepted), 1);
  const CSVideoFormat before = Colour();
  BITMAPINFOHEADER compressed = Header(320, 240, 16);
  compressed.biCompression = 1;
  BITMAPINFOHEADER rejected[] = {Header(200, 100, 24), compressed, Header(320, 240, 32),
                                 Header(320, -240, 16)};
  for (BITMAPINFOHEADER& header : rejected) {
    EXPECT_EQ(api.CheckDestFormat(&header), 0);
  }
  BITMAPINFOHEADER stored{};
  ASSERT_EQ(api.GetDestFormat(&stored), 1);
  EXPECT_EQ(stored.biWidth, 320);
  EXPECT_EQ(stored.biBitCount, 16);
  EXPECT_EQ(std::memcmp(&before, &Colour(), sizeof(before)), 0);
  EXPECT_EQ(api.CheckDestFormat(nullptr), 0);
}

// The stored "Half" gives 160 x 120 at 16 bits, 320 x 120 = 38400 bytes. Once 176 x 144 at 24 bits
// is accepted, the description follows it: 528 x 144 = 76032.
TEST_F(DestinationFormat, DescribedHeadersOfTheCurrentSize) {
  registry_.SetText("Display Size", "Half", false);
  const ControllerApi& s1 = OpenWith(S1Profile());
  BITMAPINFOHEADER header{};
  ASSERT_EQ(s1.InitDestBIHeader(&header), 1);
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 160);
  EXPECT_EQ(header.biHeight, 120);
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 16);
  EXPECT_EQ(header.biSizeImage, 38400u);

  BITMAPINFOHEADER qcif = Header(176, 144, 24);
  ASSERT_EQ(s1.CheckDestFormat(&qcif), 1);
  ASSERT_EQ(s1.InitDestBIHeader(&header), 1);
  EXPECT_EQ(header.biSizeImage, 76032u);  // rows of 528 bytes
}

// Output pixel (x, y) as the fake colour library rendered it: x and y of its source pixel.
struct Source {
  int x;
  int y;
};
// Reverses the pixel layout of the fake DoCS. Source pixel (300, 260) is stored as 44, 0x11, 4: 44
// + 256 gives x and 4 + 256 gives y. Rows are taken as unpadded, which holds for the widths used
// here, as 528 and 960 bytes divide by four.
Source SourceOf(const std::vector<uint8_t>& image, int width, int x, int y) {
  const uint8_t* p = &image[(static_cast<size_t>(y) * width + x) * 3];
  return {p[0] | ((p[1] & 0xF) << 8), p[2] | ((p[1] >> 4) << 8)};
}

// The control word asks for high quality, so a small picture is reduced from the whole field.
// Column 0 comes from source column 24, and the 175 steps to the last column cover 292 source
// columns, about five for every three.
TEST_F(DestinationFormat, QcifAtHighQualityIsReducedFromTheField) {
  registry_.SetText("Zoom", "false", false);
  registry_.SetText("Color Format", "STILL16", false);
  const ControllerApi& api = OpenWith(L1Profile());
  BITMAPINFOHEADER header = Header(176, 144, 24, 0x80000001u);
  ASSERT_EQ(api.CheckDestFormat(&header), 1);
  // A pixel left unwritten would read back as 3822, 3822, far from any expected coordinate.
  std::vector<uint8_t> image(176 * 144 * 3, 0xEE);
  ASSERT_EQ(api.CaptureFromDevice(image.data()), 1);
  EXPECT_EQ(SourceOf(image, 176, 0, 0).x, 24);
  EXPECT_EQ(SourceOf(image, 176, 1, 0).x, 26);
  EXPECT_EQ(SourceOf(image, 176, 0, 1).y, 1);
  EXPECT_EQ(SourceOf(image, 176, 0, 2).y, 3);
  EXPECT_EQ(SourceOf(image, 176, 175, 143).x, 24 + 292);
}

// Output n comes from source n + n / 5 in whole numbers: 4 stays 4, 5 becomes 6, and row 239
// becomes 286. One source line is dropped after each five kept.
TEST_F(DestinationFormat, FullOnTheFakeQvgaSkipsEveryFifth) {
  const ControllerApi& api = OpenWith(FakeQvgaProfile());
  BITMAPINFOHEADER header = Header(320, 240, 24);
  ASSERT_EQ(api.CheckDestFormat(&header), 1);
  std::vector<uint8_t> image(320 * 240 * 3);
  ASSERT_EQ(api.CaptureFromDevice(image.data()), 1);
  EXPECT_EQ(SourceOf(image, 320, 4, 0).x, 4);
  EXPECT_EQ(SourceOf(image, 320, 5, 0).x, 6);
  EXPECT_EQ(SourceOf(image, 320, 0, 239).y, 239 + 47);
}

// The rendered window already has the output size, so the last pixel keeps its own coordinates and
// nothing is skipped.
TEST_F(DestinationFormat, WindowOfTheOutputSizeRendersStraightIn) {
  const ControllerApi& api = OpenWith(S1Profile());
  BITMAPINFOHEADER header = Header(176, 144, 24);
  ASSERT_EQ(api.CheckDestFormat(&header), 1);
  std::vector<uint8_t> image(176 * 144 * 3);
  ASSERT_EQ(api.CaptureFromDevice(image.data()), 1);
  EXPECT_EQ(SourceOf(image, 176, 175, 143).x, 175);
  EXPECT_EQ(SourceOf(image, 176, 175, 143).y, 143);
}

}  // namespace
}  // namespace lumo::controller_test
