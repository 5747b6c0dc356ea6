// The selection as the user drags it: zones, cursors, the committed and the live selection,
// clamping at the edges, clicks, cancelling.
#include <gtest/gtest.h>

#include "platform/ui/gdi.h"
#include "platform/ui/icons.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "previewbox/tests/box_harness.h"

namespace lumo::previewbox::test {
namespace {

// A 100 x 80 picture area at (32, 20) of the box; the selection starts as (20, 10, 60, 50).
constexpr Rect4 kStart{20, 10, 60, 50};
// Client point (kLeft + x, kTop + y) is pixel (x, y) of the picture area. The tests add these
// offsets for points inside the area and give plain client coordinates for the margins.
constexpr int kLeft = 32;
constexpr int kTop = 20;

// Every test starts from a fresh box whose stored selection is kStart. The box is a member, so it
// exists before SetUp sets the selection through FrameView().
class PreviewBoxMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    FrameView().pvbSetSelectRect(&kStart.left);
    // A paint during a drag abandons it, so pending ones are handled before the test presses a
    // button.
    PumpPending();
  }
  BoxHarness h{100, 80};
};

struct DragCase {
  const char* what;
  int fromX, fromY, toX, toY;  // client coordinates of the box
  // Both corners are inclusive pixels of the picture area, so with 100 x 80 the largest right and
  // bottom are 99 and 79.
  Rect4 result;
};

TEST_F(PreviewBoxMouse, DragsGiveTheSelectionOfTheirZoneClampedToTheArea) {
  // Edge and slide drags apply the distance travelled, not the pointer's position: the left edge
  // pressed at x = 44 and released at 59 moves by 15, from 20 to 35, and the change in y is
  // ignored. An edge stops at the area's border or at the opposite edge, which leaves a selection
  // one pixel wide or high. A slide keeps its size: 20 to 60 pushed past the end becomes 59 to 99.
  const DragCase cases[] = {
      {"new rectangle", kLeft + 10, kTop + 5, kLeft + 40, kTop + 30, {10, 5, 40, 30}},
      {"new rectangle backwards", kLeft + 40, kTop + 30, kLeft + 10, kTop + 5, {10, 5, 40, 30}},
      {"new rectangle past right and bottom", kLeft + 50, kTop + 40, 190, 130, {50, 40, 99, 79}},
      {"new rectangle past left and top", kLeft + 50, kTop + 40, 2, 1, {0, 0, 50, 40}},
      {"new rectangle far outside the box", kLeft + 50, kTop + 40, -300, -300, {0, 0, 50, 40}},
      {"left edge", 44, 10, 59, 12, {35, 10, 60, 50}},
      {"left edge past the right edge", 44, 10, 144, 10, {60, 10, 60, 50}},
      {"left edge past the start", 44, 10, -56, 10, {0, 10, 60, 50}},
      {"right edge", 100, 10, 90, 10, {20, 10, 50, 50}},
      {"right edge past the end", 100, 10, 200, 10, {20, 10, 99, 50}},
      {"right edge past the left edge", 100, 10, 0, 10, {20, 10, 20, 50}},
      {"top edge", 10, 22, 10, 27, {20, 15, 60, 50}},
      {"top edge past the bottom edge", 10, 22, 10, 122, {20, 50, 60, 50}},
      {"bottom edge", 10, 78, 12, 68, {20, 10, 60, 40}},
      {"bottom edge past the end", 10, 78, 10, 178, {20, 10, 60, 79}},
      {"bottom edge past the top edge", 10, 78, 10, -22, {20, 10, 60, 10}},
      {"horizontal slide", 70, 10, 85, 40, {35, 10, 75, 50}},
      {"horizontal slide past the end", 70, 10, 170, 10, {59, 10, 99, 50}},
      {"horizontal slide past the start", 70, 10, -30, 10, {0, 10, 40, 50}},
      {"vertical slide", 10, 50, 40, 60, {20, 20, 60, 60}},
      {"vertical slide past the end", 10, 50, 10, 150, {20, 39, 60, 79}},
      {"vertical slide past the start", 10, 50, 10, -50, {20, 0, 60, 40}},
      {"press outside every zone", 140, 110, 60, 60, kStart},
  };
  for (const DragCase& c : cases) {
    // Each row starts again from kStart, because the row before has stored its own result.
    FrameView().pvbSetSelectRect(&kStart.left);
    PumpPending();
    // Emptied so that the last report checked below can only come from this row's drag.
    Notified().clear();
    h.Drag(c.fromX, c.fromY, c.toX, c.toY);
    EXPECT_EQ(h.Selection(), c.result) << c.what;
    // Stops here if nothing was reported, since back() on an empty list is undefined.
    ASSERT_FALSE(Notified().empty()) << c.what;
    EXPECT_EQ(Notified().back(), c.result) << c.what;  // the release reports what was stored
    EXPECT_EQ(GetCapture(), nullptr) << c.what;
  }
}

// The press fixes one corner at (10, 10) and the pointer supplies the other. Each move is reported
// at once, while Selection() stays at kStart until the button goes up.
TEST_F(PreviewBoxMouse, MovesReportTheWouldBeSelectionAndOnlyTheReleaseStoresIt) {
  h.Press(kLeft + 10, kTop + 10);
  EXPECT_EQ(GetCapture(), h.box());
  h.MoveTo(kLeft + 30, kTop + 25);
  ASSERT_FALSE(Notified().empty());
  EXPECT_EQ(Notified().back(), (Rect4{10, 10, 30, 25}));
  // The pointer is now left of the fixed corner, so the sides change places: x = 5 becomes the
  // left and the pressed x = 10 the right.
  h.MoveTo(kLeft + 5, kTop + 40);
  EXPECT_EQ(Notified().back(), (Rect4{5, 10, 10, 40}));
  EXPECT_EQ(h.Selection(), kStart);
  // Released one pixel away from the last move, which shows that the release's own position
  // decides the stored rectangle.
  h.Release(kLeft + 6, kTop + 41);
  EXPECT_EQ(h.Selection(), (Rect4{6, 10, 10, 41}));
  EXPECT_EQ(Notified().back(), (Rect4{6, 10, 10, 41}));
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PreviewBoxMouse, AClickWithoutMovingSelectsThePixelUnderIt) {
  h.Press(kLeft + 7, kTop + 9);
  h.Release(kLeft + 7, kTop + 9);
  // Since the corners are inclusive, equal corners still select one pixel.
  EXPECT_EQ(h.Selection(), (Rect4{7, 9, 7, 9}));
  EXPECT_EQ(Notified().back(), (Rect4{7, 9, 7, 9}));
}

TEST_F(PreviewBoxMouse, DoubleClickSelectsAllAndItsReleaseReportsIt) {
  h.DoubleClick(kLeft + 7, kTop + 9);
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 99, 79}));
  EXPECT_EQ(Notified().back(), (Rect4{0, 0, 99, 79}));
}

TEST_F(PreviewBoxMouse, RightClickSelectsAllAndReportsIt) {
  // This point lies outside every zone, so selecting all does not depend on where the click lands.
  h.RightClick(140, 110);
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 99, 79}));
  ASSERT_EQ(Notified().size(), 1u);
  EXPECT_EQ(Notified().back(), (Rect4{0, 0, 99, 79}));
}

TEST_F(PreviewBoxMouse, RightClickDuringADragCancelsIt) {
  h.Press(kLeft + 10, kTop + 10);
  h.MoveTo(kLeft + 30, kTop + 30);
  // With a drag under way the right button only cancels: the selection stays kStart instead of
  // becoming the whole area.
  h.RightClick(kLeft + 30, kTop + 30);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(h.Selection(), kStart);
  Notified().clear();
  h.Release(kLeft + 40, kTop + 40);  // ends no drag: the stored selection is reported as it is
  EXPECT_EQ(h.Selection(), kStart);
  ASSERT_EQ(Notified().size(), 1u);
  EXPECT_EQ(Notified().back(), kStart);
}

TEST_F(PreviewBoxMouse, ARepaintAbandonsADrag) {
  h.Press(kLeft + 10, kTop + 10);
  h.MoveTo(kLeft + 30, kTop + 30);
  // Invalidating only marks the box; the paint that ends the drag arrives while the queue is
  // pumped.
  InvalidateRect(h.box(), nullptr, FALSE);
  PumpPending();
  EXPECT_EQ(GetCapture(), nullptr);
  h.Release(kLeft + 40, kTop + 40);
  EXPECT_EQ(h.Selection(), kStart);
}

TEST_F(PreviewBoxMouse, TheCursorTellsWhatAPressWouldDrag) {
  struct Case {
    int x, y;
    WORD cursor;  // 0: the standard arrow
  };
  // The points sit in pairs on both sides of each zone border. With kStart the left handle takes x
  // 37 to 51 (20 + 17 to 20 + 31), the right one 93 to 107 (60 + 33 to 60 + 47), and the slide
  // zone fills 52 to 92 between them. Down the left margin the same holds for y: 15 to 29, 71 to
  // 85, and 30 to 70 between.
  const Case cases[] = {
      {kLeft, kTop, 107},
      {kLeft + 99, kTop + 79, 107},
      {kLeft + 100, kTop + 79, 0},
      {kLeft + 50, kTop - 1, 108},
      {36, 5, 0},
      {37, 5, 110},
      {51, 5, 110},
      {52, 5, 108},
      {92, 5, 108},
      {93, 5, 110},
      {107, 5, 110},
      {108, 5, 0},
      {5, 14, 0},
      {5, 15, 111},
      {5, 29, 111},
      {5, 30, 109},
      {5, 70, 109},
      {5, 71, 111},
      {5, 85, 111},
      {5, 86, 0},
      {140, 110, 0},
  };
  for (const Case& c : cases) {
    h.MoveTo(c.x, c.y);
    // Handles can be compared because LoadCursorA returns the same shared handle for a cursor that
    // is already loaded.
    const HCURSOR expected = c.cursor == 0
                                 ? LoadCursorA(nullptr, IDC_ARROW)
                                 : LoadCursorA(FrameView().module, MAKEINTRESOURCEA(c.cursor));
    // A cursor that failed to load would give null here and could match a null GetCursor().
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(GetCursor(), expected) << c.x << "," << c.y;
  }
  // A drag keeps its cursor wherever the pointer goes.
  h.Press(kLeft + 10, kTop + 10);
  // Without a drag this point shows the arrow, as the last row of the table checks.
  h.MoveTo(140, 110);
  EXPECT_EQ(GetCursor(), LoadCursorA(FrameView().module, MAKEINTRESOURCEA(107)));
  h.Release(140, 110);
}

}  // namespace
}  // namespace lumo::previewbox::test
