// Where the main window puts the live video, the preview box and its controls.
#include "twain/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/window.h"

namespace lumo::twain {
namespace {

// AdjustWindowRect needs the style to add the same caption and border that the layout reckons
// with.
constexpr DWORD kMainWindowStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

struct LiveCase {
  int width, height;
  WindowRect expected;
};

class LiveFit : public testing::TestWithParam<LiveCase> {};

TEST_P(LiveFit, KeepsThePictureInsideItsBox) {
  EXPECT_EQ(FitLiveWindow(GetParam().width, GetParam().height), GetParam().expected);
}

// For 200 x 400 the height overflows by 256 and the width by 24, so the height becomes 144, the
// width 200 * 144 / 400 = 72 and x 15 + (176 - 72) / 2 = 67. For 300 x 250 the width overflows
// more (124 against 106), which gives a height of 146, two more than the box, and so y 5 - 1 = 4.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LiveFit,
    testing::Values(LiveCase{176, 144, {15, 5, 176, 144}},   // as it is
                    LiveCase{352, 288, {15, 5, 176, 144}},   // CIF halves into the box
                    LiveCase{320, 240, {15, 11, 176, 132}},  // wider overflow: width limits
                    LiveCase{640, 480, {15, 11, 176, 132}},
                    LiveCase{200, 400, {67, 5, 72, 144}},  // taller overflow: height limits
                    // The larger overflow in pixels decides, even where the ratio would not.
                    LiveCase{300, 250, {15, 4, 176, 146}},
                    LiveCase{160, 120, {23, 17, 160, 120}},  // smaller: centred
                    LiveCase{80, 60, {63, 47, 80, 60}}));

// The expected client area: a picture room of at least 320 x 240, 49 x 37 that the preview box
// adds around it, and 201 x 30 for the rest of the window. For 160 x 120 that is 570 x 307.
SIZE ClientFor(int previewWidth, int previewHeight) {
  return SIZE{std::max(previewWidth, 320) + 49 + 201, std::max(previewHeight, 240) + 37 + 30};
}

TEST(PreviewLayout, SmallPictureIsShownWholeAndCentredInTheRoom) {
  const PreviewLayout layout = LayoutForPicture(160, 120, 1024, 768, kMainWindowStyle);
  EXPECT_EQ(layout.previewWidth, 160);
  EXPECT_EQ(layout.previewHeight, 120);
  EXPECT_FALSE(layout.halfSize);
  // 196 + (320 - 160) / 2 = 276, and below 5 + (240 - 120) / 2 = 65; what the box adds around the
  // picture cancels out.
  EXPECT_EQ(layout.boxOrigin.x, 276);
  EXPECT_EQ(layout.boxOrigin.y, 65);
  EXPECT_EQ(layout.client.cx, ClientFor(160, 120).cx);
  EXPECT_EQ(layout.client.cy, ClientFor(160, 120).cy);
  RECT outer{0, 0, layout.client.cx, layout.client.cy};
  AdjustWindowRect(&outer, kMainWindowStyle, FALSE);
  EXPECT_EQ(layout.outer.cx, outer.right - outer.left);
  EXPECT_EQ(layout.outer.cy, outer.bottom - outer.top);
}

TEST(PreviewLayout, LargePictureIsHalvedOnlyWhenTheWindowWouldNotFitTheScreen) {
  // The client area is 640 + 49 + 201 = 890 wide and 547 high, which fits 1024 x 768 but is too
  // wide for 800 x 600.
  PreviewLayout layout = LayoutForPicture(640, 480, 1024, 768, kMainWindowStyle);
  EXPECT_FALSE(layout.halfSize);
  EXPECT_EQ(layout.previewWidth, 640);
  EXPECT_EQ(layout.boxOrigin.x, 196);
  EXPECT_EQ(layout.boxOrigin.y, 5);
  EXPECT_EQ(layout.client.cx, ClientFor(640, 480).cx);

  layout = LayoutForPicture(640, 480, 800, 600, kMainWindowStyle);
  EXPECT_TRUE(layout.halfSize);
  EXPECT_EQ(layout.previewWidth, 320);
  EXPECT_EQ(layout.previewHeight, 240);
  EXPECT_EQ(layout.boxOrigin.x, 196);
  EXPECT_EQ(layout.client.cx, ClientFor(320, 240).cx);
  EXPECT_EQ(layout.client.cy, ClientFor(320, 240).cy);

  // Only one side beyond the room is enough to show the picture at its own size.
  layout = LayoutForPicture(100, 300, 1024, 768, kMainWindowStyle);
  // The height 300 exceeds the room of 240, so the box is not centred although 100 is narrower
  // than 320; the client width still reckons with 320.
  EXPECT_EQ(layout.previewWidth, 100);
  EXPECT_EQ(layout.boxOrigin.x, 196);
  EXPECT_EQ(layout.client.cx, ClientFor(320, 300).cx);
}

TEST(ControlPlaces, FollowTheClientAreaWhereTheyHangOffItsEdges) {
  struct Case {
    int id;
    WindowRect place;
  };
  // With right 800 and bottom 307, id 1015 stands at 800 - 335 = 465 and 307 - 20 = 287. Id 1014
  // has a negative width, which gives 800 - 340 = 460.
  for (const Case& c : {Case{1004, {615, 287, 180, 15}}, Case{1018, {615, 287, 180, 15}},
                        Case{1015, {465, 287, 150, 15}}, Case{1014, {5, 287, 460, 15}},
                        Case{1000, {55, 199, 40, 40}}, Case{1020, {151, 154, 40, 40}},
                        Case{1023, {15, 220, 20, 19}}}) {
    WindowRect place{};
    ASSERT_TRUE(ControlPlace(c.id, 800, 307, &place)) << c.id;
    EXPECT_EQ(place, c.place) << c.id;
  }
  WindowRect place{};
  EXPECT_FALSE(ControlPlace(1, 800, 307, &place));
}

TEST(SelectionText, DoublesHalfSizeCoordinatesAndFillsTheFormat) {
  const int32_t box[4] = {10, 10, 19, 19};
  EXPECT_EQ(SelectionInPicture(box, false), (PictureRect{10, 10, 19, 19}));
  // Corners are inclusive: ten pixels 10 to 19 at half size cover twenty picture pixels, 20 to 39.
  const PictureRect picture = SelectionInPicture(box, true);
  EXPECT_EQ(picture, (PictureRect{20, 20, 39, 39}));
  EXPECT_EQ(SelectionText("(%d,%d)-(%d,%d)=%dx%d", picture), "(20,20)-(39,39)=20x20");
}

TEST(SelectionText, AFormatFromALanguageLibraryCannotReadMoreThanTheSixNumbers) {
  const PictureRect rect{0, 1, 2, 3};
  // The six numbers are 0 1 2 3 and the size 3 3. %s and %x are copied as text and use up no
  // number, and the seventh and eighth %d stay as they are.
  EXPECT_EQ(SelectionText("%s %d %x %d%% %d %d %d %d %d %d", rect), "%s 0 %x 1% 2 3 3 3 %d %d");
}

}  // namespace
}  // namespace lumo::twain
