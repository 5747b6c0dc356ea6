// The exports as the data source calls them: sizes, the selection and its clamping, and the
// failure values for input they cannot use.
#include <gtest/gtest.h>

#include <climits>

#include "platform/ui/window.h"
#include "previewbox/tests/box_harness.h"

namespace lumo::previewbox::test {
namespace {

// The data source binds by ordinal, so an export's position in this list is part of the interface:
// names[0] is ordinal 1. Looking each one up both ways catches a reordering, which a lookup by
// ordinal alone would miss.
TEST(PreviewBoxExports, OrdinalsNameTheExportsTheDataSourceExpects) {
  const char* const names[] = {
      "CreatePreViewBox",   "SetPreviewSize",    "pvbGetSelectRect",
      "pvbSetSelectRect",   "pvbCalcWindowSize", "pvbSetNotifyCallBack",
      "pvbResetSelectRect", "GetPreviewSize",    "pvbSetPreviewIdleMessage",
  };
  for (WORD ordinal = 1; ordinal <= 9; ++ordinal) {
    const char* name = names[ordinal - 1];
    FARPROC byName = GetProcAddress(FrameView().module, name);
    // ASSERT stops here, because two failed lookups would both be null and compare equal.
    ASSERT_NE(byName, nullptr) << name;
    EXPECT_EQ(GetProcAddress(FrameView().module, MAKEINTRESOURCEA(ordinal)), byName) << name;
  }
}

TEST(PreviewBoxExports, WindowSizeAddsTheMargins) {
  struct Case {
    int32_t width, height, cx, cy;
  };
  // Zero is accepted, since this export only adds 49 and 37 and does not ask whether the area is
  // usable.
  const Case cases[] = {{320, 240, 369, 277}, {640, 480, 689, 517}, {1, 1, 50, 38}, {0, 0, 49, 37}};
  for (const Case& c : cases) {
    int32_t cx = 0;
    int32_t cy = 0;
    EXPECT_TRUE(FrameView().pvbCalcWindowSize(c.width, c.height, &cx, &cy));
    EXPECT_EQ(cx, c.cx) << c.width;
    EXPECT_EQ(cy, c.cy) << c.height;
  }
  // Marker values: the refused calls below must leave cx at 7.
  int32_t cx = 7;
  int32_t cy = 7;
  EXPECT_FALSE(FrameView().pvbCalcWindowSize(320, 240, nullptr, &cy));
  EXPECT_FALSE(FrameView().pvbCalcWindowSize(320, 240, &cx, nullptr));
  // 2147483647 + 49 does not fit the 32-bit result.
  EXPECT_FALSE(FrameView().pvbCalcWindowSize(INT32_MAX, 240, &cx, &cy));
  EXPECT_EQ(cx, 7);
}

TEST(PreviewBoxExports, CreatesAChildOfTheClassSizedAroundThePreview) {
  BoxHarness h(320, 240);
  char name[32] = {};
  GetClassNameA(h.box(), name, sizeof name);
  EXPECT_STREQ(name, "OKR_FRAMEVIEW32");
  EXPECT_EQ(GetParent(h.box()), h.host());
  EXPECT_TRUE(IsWindowVisible(h.box()));
  EXPECT_EQ(GetWindowTextLengthA(h.box()), 0);
  RECT r{};
  GetWindowRect(h.box(), &r);
  POINT origin{0, 0};
  // The box was placed in the host's client coordinates, so the host's origin is taken off the
  // screen rectangle.
  ClientToScreen(h.host(), &origin);
  EXPECT_EQ(r.left - origin.x, 10);
  EXPECT_EQ(r.top - origin.y, 10);
  // 320 + 49 here, and 240 + 37 for the height.
  EXPECT_EQ(r.right - r.left, 369);
  EXPECT_EQ(r.bottom - r.top, 277);
  int16_t w = 0;
  int16_t ht = 0;
  EXPECT_TRUE(FrameView().GetPreviewSize(&w, &ht));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(ht, 240);
  // A new box starts with everything selected, and the last pixel is included, hence 319 and 239.
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 319, 239}));
}

TEST(PreviewBoxExports, RefusesABoxItCannotMake) {
  // This box holds the state that the refused calls below must not disturb.
  BoxHarness h(100, 80);
  const HWND notAWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFE));
  EXPECT_EQ(FrameView().CreatePreViewBox(0, notAWindow, 0, 0, 100, 80, 0), nullptr);
  EXPECT_EQ(FrameView().CreatePreViewBox(0, h.host(), 0, 0, 0, 80, 0), nullptr);
  EXPECT_EQ(FrameView().CreatePreViewBox(0, h.host(), 0, 0, 100, -3, 0), nullptr);
  // The low half of 70000 is 4464, a usable width, so the refusal shows that creation checks all
  // 32 bits.
  EXPECT_EQ(FrameView().CreatePreViewBox(0, h.host(), 0, 0, 70000, 80, 0), nullptr);
  // The box that exists keeps its state.
  int16_t w = 0;
  int16_t ht = 0;
  FrameView().GetPreviewSize(&w, &ht);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(ht, 80);
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 99, 79}));
}

TEST(PreviewBoxExports, SetSelectionKeepsItInsideTheAreaAndInOrder) {
  BoxHarness h(100, 80);
  struct Case {
    Rect4 given, stored;
  };
  // Values are brought into the area before each pair is put in order. The last column is 99, so
  // 150 to 160 becomes that single column and not an empty selection.
  const Case cases[] = {
      {{-5, -5, 110, 90}, {0, 0, 99, 79}},
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{7, 7, 7, 7}, {7, 7, 7, 7}},
      {{0, 0, 99, 79}, {0, 0, 99, 79}},
      {{30, 40, 10, 20}, {10, 20, 30, 40}},  // reversed
      {{150, 5, 160, 6}, {99, 5, 99, 6}},    // wholly to the right
      {{-20, -9, -10, -1}, {0, 0, 0, 0}},    // wholly above and to the left
      {{INT32_MIN, 0, INT32_MAX, 0}, {0, 0, 99, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(FrameView().pvbSetSelectRect(&c.given.left));
    EXPECT_EQ(h.Selection(), c.stored) << c.given;
  }
  EXPECT_FALSE(FrameView().pvbSetSelectRect(nullptr));
  EXPECT_FALSE(FrameView().pvbGetSelectRect(nullptr));
  EXPECT_TRUE(FrameView().pvbResetSelectRect());
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 99, 79}));
  // Lets queued paints and messages run first, so that a late notification would be caught by the
  // next check.
  PumpPending();
  EXPECT_TRUE(Notified().empty());  // only the user's actions are reported
}

TEST(PreviewBoxExports, NewSizeResizesInPlaceAndLeavesTheSelectionUntilReset) {
  BoxHarness h(320, 240);
  RECT before{};
  GetWindowRect(h.box(), &before);
  // The low 16 bits count, sign-extended, whatever lies above them.
  EXPECT_TRUE(FrameView().SetPreviewSize(0x10000 + 160, static_cast<int32_t>(0xABCD0000u) + 120));
  int16_t w = 0;
  int16_t ht = 0;
  FrameView().GetPreviewSize(&w, &ht);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(ht, 120);
  RECT after{};
  GetWindowRect(h.box(), &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  // 160 + 49 here, and 120 + 37 for the height.
  EXPECT_EQ(after.right - after.left, 209);
  EXPECT_EQ(after.bottom - after.top, 157);
  // Still reaches past the new last column, 159: the size call does not clamp what is already
  // selected.
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 319, 239}));
  FrameView().pvbResetSelectRect();
  EXPECT_EQ(h.Selection(), (Rect4{0, 0, 159, 119}));

  // Sizes that leave no picture area are refused and change nothing.
  EXPECT_FALSE(FrameView().SetPreviewSize(0, 50));
  // The width 50 is usable, so the height alone causes the refusal.
  EXPECT_FALSE(FrameView().SetPreviewSize(50, 0xFFFF));  // -1 in 16 bits
  FrameView().GetPreviewSize(&w, &ht);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(ht, 120);
  EXPECT_FALSE(FrameView().GetPreviewSize(nullptr, &ht));
  EXPECT_FALSE(FrameView().GetPreviewSize(&w, nullptr));
}

}  // namespace
}  // namespace lumo::previewbox::test
