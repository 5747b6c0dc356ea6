// What the box shows: the frame, the idle look, pictures of 8 (palette), 16 and 24 bits scaled
// onto the area, the selection marks and the drag outline, read back from the saved window.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/faults.h"
#include "platform/base/memory.h"
#include "platform/ui/bitmap_info.h"
#include "platform/ui/message.h"
#include "previewbox/tests/box_harness.h"

namespace lumo::previewbox::test {
namespace {

constexpr UINT kSetPicture = 0x0469;
constexpr uint32_t kGrey = 0xC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kLeft = 32;
constexpr int kTop = 20;

// A packed DIB: header, colour table, rows padded to 4 bytes.
std::vector<uint8_t> PackedDib(int32_t width, int32_t height, uint16_t bits,
                               const std::vector<RGBQUAD>& palette,
                               const std::vector<uint8_t>& rows) {
  BITMAPINFOHEADER h{40,
                     width,
                     height,
                     1,
                     bits,
                     BI_RGB,
                     static_cast<DWORD>(rows.size()),
                     0,
                     0,
                     static_cast<DWORD>(palette.size()),
                     0};
  std::vector<uint8_t> dib(sizeof h + palette.size() * sizeof(RGBQUAD) + rows.size());
  std::memcpy(dib.data(), &h, sizeof h);
  if (!palette.empty()) {
    std::memcpy(dib.data() + sizeof h, palette.data(), palette.size() * sizeof(RGBQUAD));
  }
  std::memcpy(dib.data() + sizeof h + palette.size() * sizeof(RGBQUAD), rows.data(), rows.size());
  return dib;
}

HGLOBAL BlockOf(const std::vector<uint8_t>& bytes) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

// Sends the picture in a block of the caller's and frees the block at once.
LRESULT Show(HWND box, const std::vector<uint8_t>& dib) {
  HGLOBAL block = BlockOf(dib);
  const LRESULT result = SendMessageA(box, kSetPicture, 0, reinterpret_cast<LPARAM>(block));
  std::memset(GlobalLock(block), 0, dib.size());
  GlobalUnlock(block);
  GlobalFree(block);
  return result;
}

uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return uint32_t{r} << 16 | uint32_t{g} << 8 | b; }

// Whether every pixel of the area's inside (within its one-pixel outline) is `colour`.
bool InsideIs(const Picture& p, int width, int height, uint32_t colour) {
  for (int y = kTop + 1; y < kTop + height - 1; ++y) {
    for (int x = kLeft + 1; x < kLeft + width - 1; ++x) {
      if (p.At(x, y) != colour) return false;
    }
  }
  return true;
}

struct Sample {
  int x, y;  // in the picture area
  uint32_t colour;
};

struct PictureCase {
  const char* what;
  std::vector<uint8_t> dib;
  std::vector<Sample> samples;
};

std::vector<RGBQUAD> Ramp() {
  std::vector<RGBQUAD> palette(256);
  for (int i = 0; i < 256; ++i) {
    palette[static_cast<size_t>(i)] = RGBQUAD{static_cast<BYTE>((i * 7) & 0xFF),
                                              static_cast<BYTE>(255 - i), static_cast<BYTE>(i), 0};
  }
  return palette;
}

uint32_t RampColour(int i) {
  return Rgb(static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
             static_cast<uint8_t>((i * 7) & 0xFF));
}

TEST(PreviewBoxPicture, PicturesAreScaledOntoTheAreaInTheirOwnColours) {
  const PictureCase cases[] = {
      // Bottom row first: 10, 200; top row 255, 0.
      {"8 bits, 256 colours",
       PackedDib(2, 2, 8, Ramp(), {10, 200, 0, 0, 255, 0, 0, 0}),
       {{25, 20, RampColour(255)},
        {75, 20, RampColour(0)},
        {25, 60, RampColour(10)},
        {75, 60, RampColour(200)},
        {0, 0, RampColour(255)},
        {99, 79, RampColour(200)}}},
      {"8 bits, a short table",
       PackedDib(1, 1, 8, {RGBQUAD{1, 2, 3, 0}, RGBQUAD{40, 50, 60, 0}}, {1, 0, 0, 0}),
       {{50, 40, Rgb(60, 50, 40)}}},
      {"16 bits, 5-5-5",
       PackedDib(2, 1, 16, {}, {0x00, 0x7C, 0xE0, 0x03}),
       {{25, 40, Rgb(248, 0, 0)}, {75, 40, Rgb(0, 248, 0)}}},
      // Three columns across 100 pixels: each a third.
      {"24 bits, three columns",
       PackedDib(3, 1, 24, {}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0}),
       {{16, 40, Rgb(0, 0, 255)},
        {50, 40, Rgb(0, 255, 0)},
        {83, 40, Rgb(255, 0, 0)},
        {0, 0, Rgb(0, 0, 255)},
        {99, 79, Rgb(255, 0, 0)}}},
      {"24 bits, top-down rows",
       PackedDib(1, -2, 24, {}, {10, 20, 30, 0, 40, 50, 60, 0}),
       {{50, 10, Rgb(30, 20, 10)}, {50, 70, Rgb(60, 50, 40)}}},
  };
  for (const PictureCase& c : cases) {
    BoxHarness h(100, 80);
    EXPECT_EQ(Show(h.box(), c.dib), 1) << c.what;
    const Picture p = h.Saved();
    ASSERT_EQ(p.width, 149) << c.what;
    ASSERT_EQ(p.height, 117) << c.what;
    for (const Sample& s : c.samples) {
      EXPECT_EQ(p.At(kLeft + s.x, kTop + s.y), s.colour) << c.what << " at " << s.x << "," << s.y;
    }
  }
}

TEST(PreviewBoxPicture, TheFrameIsGreyWithASunkenBorderAndTheMarksInvertAcrossIt) {
  BoxHarness h(100, 80);
  const Rect4 selection{20, 10, 60, 50};
  FrameView().pvbSetSelectRect(&selection.left);
  const Picture p = h.Saved();
  ASSERT_EQ(p.width, 149);
  EXPECT_EQ(p.At(140, 100), kGrey);
  EXPECT_EQ(p.At(140, 60), kGrey);
  EXPECT_EQ(p.At(31, 60), 0x7F7F7Fu);  // left border
  EXPECT_EQ(p.At(40, 19), 0x7F7F7Fu);  // top border
  EXPECT_EQ(p.At(132, 60), kWhite);    // right border
  EXPECT_EQ(p.At(40, 100), kWhite);    // bottom border
  EXPECT_EQ(p.At(kLeft, 60), 0u);      // the idle rectangle's outline
  EXPECT_EQ(p.At(kLeft + 5, 60), kWhite);
  // The left mark at x = 32 + 20 - 1: black over the white area, dark over the grey margin,
  // ending 5 pixels into the bottom margin; where it crosses the top mark it flips back.
  EXPECT_EQ(p.At(51, 60), 0u);
  EXPECT_EQ(p.At(51, 102), 0x3F3F3Fu);
  EXPECT_EQ(p.At(51, 104), 0x3F3F3Fu);
  EXPECT_EQ(p.At(51, 105), kGrey);
  EXPECT_EQ(p.At(51, 5), 0x3F3F3Fu);
  EXPECT_EQ(p.At(51, 29), kWhite);
  EXPECT_EQ(p.At(70, 71), 0u);  // bottom mark at y = 20 + 50 + 1
  EXPECT_EQ(p.At(93, 60), 0u);  // right mark at x = 32 + 60 + 1
  EXPECT_EQ(p.At(136, 29), 0x3F3F3Fu);
  EXPECT_EQ(p.At(137, 29), kGrey);  // horizontal marks end at x = W + 37
}

TEST(PreviewBoxPicture, HandlesFollowTheSelection) {
  BoxHarness h(100, 80);
  const Rect4 first{20, 10, 60, 50};
  FrameView().pvbSetSelectRect(&first.left);
  const Picture before = h.Saved();
  const Rect4 second{40, 10, 60, 50};
  FrameView().pvbSetSelectRect(&second.left);
  const Picture after = h.Saved();
  // The left handle lies in the grab zone left of the edge line, 17 to 31 pixels past `left`,
  // above the border.
  auto handleAt = [](const Picture& p, int left) {
    for (int x = left + 17; x < left + 31; ++x) {
      for (int y = 0; y < 19; ++y) {
        if (p.At(x, y) != kGrey) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(handleAt(before, 20));
  EXPECT_FALSE(handleAt(after, 20));
  EXPECT_TRUE(handleAt(after, 40));
}

TEST(PreviewBoxPicture, IdleTextIsCentredAndLeftOutWhenItDoesNotFit) {
  {
    BoxHarness h(200, 80);
    ASSERT_TRUE(FrameView().pvbSetPreviewIdleMessage("Select All."));
    const Picture p = h.Saved();
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = kTop + 1; y < kTop + 79; ++y) {
      for (int x = kLeft + 1; x < kLeft + 199; ++x) {
        if (p.At(x, y) == kWhite) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    }
    ASSERT_GE(maxX, 0) << "no text drawn";
    EXPECT_NEAR((minX + maxX) / 2.0, kLeft + 100, 3.0);
    EXPECT_NEAR((minY + maxY) / 2.0, kTop + 40, 4.0);
  }
  {
    BoxHarness h(40, 80);
    ASSERT_TRUE(FrameView().pvbSetPreviewIdleMessage("[Right or Double Click] Select All."));
    EXPECT_TRUE(InsideIs(h.Saved(), 40, 80, kWhite));
  }
  {
    BoxHarness h(200, 80);
    ASSERT_TRUE(FrameView().pvbSetPreviewIdleMessage("Select All."));
    lumo::base::FailNextAllocations(1);
    EXPECT_FALSE(FrameView().pvbSetPreviewIdleMessage("Something else"));
    lumo::base::FailNextAllocations(0);
    EXPECT_TRUE(InsideIs(h.Saved(), 200, 80, kWhite));  // neither the old text nor the new
  }
}

TEST(PreviewBoxPicture, RefusedPicturesLeaveTheIdleLook) {
  const std::vector<uint8_t> good = PackedDib(1, 1, 24, {}, {0, 0, 255, 0});
  std::vector<uint8_t> truncated = PackedDib(4, 4, 24, {}, std::vector<uint8_t>(48));
  truncated.resize(truncated.size() - 1);
  BITMAPINFOHEADER tooManyColours{40, 1, 1, 1, 8, BI_RGB, 4, 0, 0, 300, 0};
  std::vector<uint8_t> overfull(sizeof tooManyColours + 300 * 4 + 4);
  std::memcpy(overfull.data(), &tooManyColours, sizeof tooManyColours);
  std::vector<uint8_t> compressed = good;
  compressed[16] = 1;  // biCompression: run-length encoded
  std::vector<uint8_t> zeroWidth = good;
  zeroWidth[4] = 0;
  std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);

  BoxHarness h(100, 80);
  for (std::vector<uint8_t>* bad : {&truncated, &overfull, &compressed, &zeroWidth, &headerOnly}) {
    ASSERT_EQ(Show(h.box(), good), 1);
    EXPECT_EQ(h.Saved().At(kLeft + 50, kTop + 40), Rgb(255, 0, 0));
    EXPECT_EQ(Show(h.box(), *bad), 0);
    EXPECT_TRUE(InsideIs(h.Saved(), 100, 80, kWhite));
  }
  ASSERT_EQ(Show(h.box(), good), 1);
  EXPECT_EQ(SendMessageA(h.box(), kSetPicture, 0, 0), 0);
  EXPECT_TRUE(InsideIs(h.Saved(), 100, 80, kWhite));

  uint8_t notABlock[64] = {};
  ASSERT_EQ(Show(h.box(), good), 1);
  EXPECT_EQ(SendMessageA(h.box(), kSetPicture, 0, reinterpret_cast<LPARAM>(notABlock)), 0);
  EXPECT_TRUE(InsideIs(h.Saved(), 100, 80, kWhite));

  ASSERT_EQ(Show(h.box(), good), 1);
  HGLOBAL block = BlockOf(good);
  lumo::base::FailNextAllocations(1);
  EXPECT_EQ(SendMessageA(h.box(), kSetPicture, 0, reinterpret_cast<LPARAM>(block)), 0);
  lumo::base::FailNextAllocations(0);
  EXPECT_TRUE(InsideIs(h.Saved(), 100, 80, kWhite));
  GlobalFree(block);
}

TEST(PreviewBoxPicture, ANewBoxAfterTheOldOneWasDestroyedStartsEmpty) {
  {
    BoxHarness h(100, 80);
    ASSERT_EQ(Show(h.box(), PackedDib(1, 1, 24, {}, {0, 0, 255, 0})), 1);
    ASSERT_TRUE(FrameView().pvbSetPreviewIdleMessage("Ready"));
  }
  BoxHarness h(100, 80);
  EXPECT_TRUE(InsideIs(h.Saved(), 100, 80, kWhite));
}

TEST(PreviewBoxPicture, TheDragOutlineIsInvertedOverThePictureAndErasedAsItMoves) {
  BoxHarness h(100, 80);
  ASSERT_EQ(Show(h.box(), PackedDib(1, 1, 24, {}, {50, 100, 200, 0})), 1);
  PumpPending();
  const uint32_t colour = Rgb(200, 100, 50);
  const uint32_t inverted = Rgb(55, 155, 205);
  h.Press(kLeft + 10, kTop + 10);
  h.MoveTo(kLeft + 30, kTop + 40);
  Picture p = h.Saved();
  EXPECT_EQ(p.At(kLeft + 20, kTop + 9), inverted);   // top side, one pixel outside
  EXPECT_EQ(p.At(kLeft + 20, kTop + 41), inverted);  // bottom side
  EXPECT_EQ(p.At(kLeft + 9, kTop + 25), inverted);   // left side
  EXPECT_EQ(p.At(kLeft + 31, kTop + 25), inverted);  // right side
  EXPECT_EQ(p.At(kLeft + 9, kTop + 9), inverted);    // corners are inverted once
  EXPECT_EQ(p.At(kLeft + 31, kTop + 41), inverted);
  EXPECT_EQ(p.At(kLeft + 20, kTop + 25), colour);
  h.MoveTo(kLeft + 20, kTop + 20);
  p = h.Saved();
  EXPECT_EQ(p.At(kLeft + 20, kTop + 41), colour);  // the old outline is gone
  EXPECT_EQ(p.At(kLeft + 31, kTop + 25), colour);
  EXPECT_EQ(p.At(kLeft + 15, kTop + 21), inverted);
  h.Release(kLeft + 20, kTop + 20);
  p = h.Saved();
  // Repainted: the marks lie across the box and cross where the outline had a corner.
  EXPECT_EQ(p.At(kLeft + 50, kTop + 21), inverted);
  EXPECT_EQ(p.At(kLeft + 9, kTop + 9), colour);
  EXPECT_EQ(p.At(kLeft + 21, kTop + 50), inverted);
}

}  // namespace
}  // namespace lumo::previewbox::test
