// StretchDIBits and SetDIBitsToDevice: every depth's colours, both row orders, source
// rectangles counted from the DIB's origin, nearest-pixel scaling as StretchBlt does it,
// clipping, bands of scan lines, and refusal of what cannot be read.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/tests/ui_test_support.h"

namespace lumo::ui::test {
namespace {

// The background of a fresh canvas, used to prove that a pixel was left alone. Its blue is 0x56,
// while the numbered pictures below keep blue at 0 and the six test colours differ from it, so it
// cannot be mistaken for drawn output.
constexpr COLORREF kMarker = RGB(0x12, 0x34, 0x56);

// A DIB in one block: header, masks or colour table, then the rows.
struct Dib {
  // Append can reallocate this block, so a pointer or reference taken from header() or edit() must
  // not be kept across a call to it.
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;
  size_t stride = 0;
  int height = 0;
  bool topDown = false;

  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // words, so the stride is 12. A negative height in the header marks a top-down DIB, while
  // `height` itself stays positive for Row.
  Dib(int width, int rows, WORD depth, bool topDownRows, DWORD compression = BI_RGB)
      : stride((static_cast<size_t>(width) * depth + 31) / 32 * 4),
        height(rows),
        topDown(topDownRows) {
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER),
                       width,
                       topDown ? -rows : rows,
                       1,
                       depth,
                       compression,
                       0,
                       0,
                       0,
                       0,
                       0};
    info.resize(sizeof h);
    memcpy(info.data(), &h, sizeof h);
    // The bits must start at zero, because Indexed ORs its 1-bit and 4-bit pixels into them.
    bits.assign(stride * static_cast<size_t>(rows), 0);
  }
  const BITMAPINFO* header() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  BITMAPINFOHEADER& edit() { return *reinterpret_cast<BITMAPINFOHEADER*>(info.data()); }
  void Append(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    info.insert(info.end(), p, p + size);
  }
  // Row `y` counted from the top of the picture.
  uint8_t* Row(int y) {
    // A bottom-up DIB stores its last row first: with two rows, y = 0 is the second row of the
    // block. The sums use the struct's own fields, not the header, so editing the header does not
    // move the rows.
    return bits.data() + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
  }
};

// A memory context on a bitmap filled with the marker colour.
class Canvas {
 public:
  // The bitmap has to be selected before the fill, since a memory context draws on whatever bitmap
  // it holds. The fill itself goes through FillRect, so a canvas starts from the marker without
  // any DIB call being involved.
  Canvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH marker = CreateSolidBrush(kMarker);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, marker);
    DeleteObject(marker);
  }
  // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
  // into a context.
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // Returns a COLORREF, with red in the low byte, so results compare directly with RGB().
  // Picture::At, used in the window test below, has red in the high byte instead.
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// A colour table entry stores blue first, then green, then red, the reverse of a COLORREF's byte
// order. Entries land behind the header in the order of the calls, which fixes their index.
void PutQuad(Dib& dib, COLORREF c) {
  RGBQUAD q{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  dib.Append(&q, sizeof q);
}

// The six colours of the 3 x 2 test picture, left to right and top to bottom.
const COLORREF kSix[6] = {RGB(255, 0, 0),     RGB(0, 255, 0), RGB(0, 0, 255),
                          RGB(255, 255, 255), RGB(0, 0, 0),   RGB(128, 128, 128)};

// One row of the depth table. `make` receives the expected colours as a plain pointer, so the
// caller must supply room for six.
struct DepthCase {
  const char* name;
  // Builds the 3 x 2 picture; `expected` gets the colour each pixel must show.
  std::function<Dib(bool topDown, COLORREF expected[6])> make;
  UINT usage = DIB_RGB_COLORS;
};

// Builds the picture through a colour table. At 4 and 8 bits pixel i uses entry i; at 1 bit there
// are just two entries, so the pixels alternate red, green, red and then green, red, green.
Dib Indexed(bool topDown, WORD depth, COLORREF expected[6]) {
  Dib dib(3, 2, depth, topDown);
  const int colours = depth == 1 ? 2 : 6;
  for (int i = 0; i < colours; ++i) PutQuad(dib, kSix[i]);
  // The table is shorter than the depth allows, and a count of 0 would stand for a full one of 16
  // or 256 entries. The header is fetched after the last PutQuad, as those calls may have moved
  // it.
  dib.edit().biClrUsed = static_cast<DWORD>(colours);
  for (int i = 0; i < 6; ++i) {
    const int index = depth == 1 ? (i % 2) : i;
    expected[i] = kSix[index];
    uint8_t* row = dib.Row(i / 3);
    const int x = i % 3;
    if (depth == 8) row[x] = static_cast<uint8_t>(index);
    // The left pixel of a pair sits in the high four bits. The lower row holds indices 3, 4 and 5,
    // so its bytes become 0x34 and 0x50.
    if (depth == 4) row[x / 2] |= static_cast<uint8_t>(index << (x % 2 ? 0 : 4));
    // The leftmost pixel is the highest bit: indices 0, 1, 0 give 0x40 and 1, 0, 1 give 0xA0.
    if (depth == 1) row[0] |= static_cast<uint8_t>(index << (7 - x));
  }
  return dib;
}

// Builds a picture whose pixels hold their colour themselves. `encode` turns a colour into the
// stored value, and `shown` says which colour should come back, which differs where the depth
// loses precision.
Dib Direct(bool topDown, WORD depth, DWORD compression, const std::vector<DWORD>& masks,
           const std::function<uint32_t(COLORREF)>& encode, COLORREF expected[6],
           const std::function<COLORREF(COLORREF)>& shown) {
  Dib dib(3, 2, depth, topDown, compression);
  // With BI_BITFIELDS the three channel masks follow the 40-byte header in the order red, green,
  // blue. An empty list adds nothing.
  for (DWORD m : masks) dib.Append(&m, sizeof m);
  for (int i = 0; i < 6; ++i) {
    const uint32_t v = encode(kSix[i]);
    // Copies just the low bytes of the value, which relies on a little-endian machine. At 24 bits
    // 0x00RRGGBB is stored as blue, green, red.
    memcpy(dib.Row(i / 3) + (i % 3) * (depth / 8), &v, depth / 8);
    expected[i] = shown(kSix[i]);
  }
  return dib;
}

// The expected colour for depths that keep eight bits a channel.
COLORREF Same(COLORREF c) { return c; }

const DepthCase kDepths[] = {
    {"1 bit", [](bool t, COLORREF* e) { return Indexed(t, 1, e); }},
    {"4 bits", [](bool t, COLORREF* e) { return Indexed(t, 4, e); }},
    {"8 bits", [](bool t, COLORREF* e) { return Indexed(t, 8, e); }},
    {"16 bits 5-5-5",
     [](bool t, COLORREF* e) {
       // Without masks 16 bits mean 5-5-5, and the five bits are expected back merely shifted up:
       // 255 becomes 31 and shows as 248, not 255.
       return Direct(
           t, 16, BI_RGB, {},
           [](COLORREF c) {
             return ((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3);
           },
           e, [](COLORREF c) {  // the low three bits of each channel are lost
             return RGB(GetRValue(c) & 0xF8, GetGValue(c) & 0xF8, GetBValue(c) & 0xF8);
           });
     }},
    {"16 bits 5-6-5 fields",
     [](bool t, COLORREF* e) {
       // With explicit masks the channel is expected to be scaled to the full range, rounding
       // down: 31 of 31 gives 255, 16 * 255 / 31 gives 131 and 32 * 255 / 63 gives 129. This
       // differs from the 5-5-5 case above, which stops at 248.
       return Direct(
           t, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F},
           [](COLORREF c) {
             return ((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3);
           },
           e, [](COLORREF c) {  // 128 is 16 of 31 and 32 of 63, widened to 131 and 129
             return c == RGB(128, 128, 128) ? RGB(131, 129, 131) : c;
           });
     }},
    {"24 bits",
     [](bool t, COLORREF* e) {
       return Direct(
           t, 24, BI_RGB, {},
           [](COLORREF c) {
             return (uint32_t{GetRValue(c)} << 16) | (GetGValue(c) << 8) | GetBValue(c);
           },
           e, Same);
     }},
    {"32 bits",
     [](bool t, COLORREF* e) {
       return Direct(
           t, 32, BI_RGB, {},
           [](COLORREF c) {
             // The top byte is filled with a nonzero value on purpose: it belongs to no channel,
             // so it must not show in the result.
             return 0xAB000000u | (uint32_t{GetRValue(c)} << 16) | (GetGValue(c) << 8) |
                    GetBValue(c);
           },
           e, Same);
     }},
    {"32 bits, red in the low byte",
     [](bool t, COLORREF* e) {
       // A COLORREF already has red in its low byte, so it can be stored as it is when the masks
       // say so. A reader that ignored the masks would swap red and blue.
       return Direct(
           t, 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000},
           [](COLORREF c) { return static_cast<uint32_t>(c); }, e, Same);
     }},
};

// The parameters are an index into kDepths and whether the rows run top-down. The test looks the
// case up itself, and SCOPED_TRACE puts its name into a failure.
class DibDepths : public testing::TestWithParam<std::tuple<int, bool>> {};

TEST_P(DibDepths, EachPixelShowsItsColourInPlace) {
  const DepthCase& depth = kDepths[std::get<0>(GetParam())];
  const bool topDown = std::get<1>(GetParam());
  SCOPED_TRACE(depth.name);
  COLORREF expected[6];
  const Dib dib = depth.make(topDown, expected);
  // Both functions draw the same picture at (1, 1) without scaling, each on a new canvas, so one
  // cannot hide a failure of the other.
  for (bool stretch : {true, false}) {
    Canvas canvas(6, 5);
    const int lines = stretch ? StretchDIBits(canvas.dc(), 1, 1, 3, 2, 0, 0, 3, 2, dib.bits.data(),
                                              dib.header(), depth.usage, SRCCOPY)
                              : SetDIBitsToDevice(canvas.dc(), 1, 1, 3, 2, 0, 0, 0, 2,
                                                  dib.bits.data(), dib.header(), depth.usage);
    // Both calls return a number of scan lines, here the whole height of the picture.
    EXPECT_EQ(lines, 2);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(canvas.At(1 + i % 3, 1 + i / 3), expected[i]) << "pixel " << i;
    }
    // The three neighbours checked lie directly left of, right of and below the 3 x 2 picture, so
    // a result one pixel too large is noticed.
    EXPECT_EQ(canvas.At(0, 1), kMarker);
    EXPECT_EQ(canvas.At(4, 2), kMarker);
    EXPECT_EQ(canvas.At(1, 3), kMarker);
  }
}

// The range comes from the table's size, so a new entry in kDepths is tested in both row orders
// with no change here.
INSTANTIATE_TEST_SUITE_P(All, DibDepths,
                         testing::Combine(testing::Range(0, static_cast<int>(std::size(kDepths))),
                                          testing::Bool()));

// With DIB_PAL_COLORS the table behind the header holds 16-bit indices into the palette selected
// in the context, not colours. A pixel therefore goes through two lookups: pixel value 0, table
// entry 2, colour (70, 80, 90).
TEST(DibDrawing, PaletteIndicesPickTheSelectedPalettesColours) {
  // LOGPALETTE declares a single entry, so the block leaves room for the other two.
  alignas(LOGPALETTE) uint8_t block[sizeof(LOGPALETTE) + 2 * sizeof(PALETTEENTRY)];
  auto* logical = reinterpret_cast<LOGPALETTE*>(block);
  logical->palVersion = 0x300;
  logical->palNumEntries = 3;
  const PALETTEENTRY entries[3] = {{10, 20, 30, 0}, {40, 50, 60, 0}, {70, 80, 90, 0}};
  memcpy(block + offsetof(LOGPALETTE, palPalEntry), entries, sizeof entries);
  HPALETTE palette = CreatePalette(logical);
  Dib dib(2, 1, 8, false);
  const WORD indices[2] = {2, 0};  // table entry 0 is palette entry 2, entry 1 palette entry 0
  dib.Append(indices, sizeof indices);
  dib.edit().biClrUsed = 2;
  dib.Row(0)[0] = 0;
  dib.Row(0)[1] = 1;
  Canvas canvas(2, 1);
  // The palette must be selected before the drawing call, as that is where the indices are looked
  // up.
  SelectPalette(canvas.dc(), palette, FALSE);
  EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 1, 0, 0, 2, 1, dib.bits.data(), dib.header(),
                          DIB_PAL_COLORS, SRCCOPY),
            1);
  EXPECT_EQ(canvas.At(0, 0), RGB(70, 80, 90));
  EXPECT_EQ(canvas.At(1, 0), RGB(10, 20, 30));
  DeleteObject(palette);
}

// 4 x 4, 24 bits, each pixel's colour naming where it is: red = x, green = row from the top.
Dib Numbered(bool topDown, int width = 4, int height = 4) {
  Dib dib(width, height, 24, topDown);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = dib.Row(y) + 3 * x;
      // The bytes run blue, green, red. Blue stays 0 so that no pixel can equal the marker; x and
      // y must fit in a byte to stay distinct.
      p[0] = 0;
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x);
    }
  }
  return dib;
}

// The colour the picture above has at (x, y), with y counted from the top whatever the row order
// in memory.
COLORREF Numbered(int x, int y) { return RGB(x, y, 0); }

// Takes a 2 x 2 piece at (1, 0) out of the 4 x 4 picture. In a bottom-up DIB source y = 0 is the
// bottom edge, so the piece covers rows 2 and 3 from the top, and it must still come out upright.
TEST(DibDrawing, TheSourceRectangleCountsFromTheDibsOrigin) {
  for (bool topDown : {false, true}) {
    SCOPED_TRACE(topDown ? "top-down" : "bottom-up");
    const Dib dib = Numbered(topDown);
    Canvas canvas(2, 2);
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 1, 0, 2, 2, dib.bits.data(), dib.header(),
                            DIB_RGB_COLORS, SRCCOPY),
              2);
    // From the bottom left corner of a bottom-up DIB, from the top left of a top-down one.
    const int firstRow = topDown ? 0 : 2;
    EXPECT_EQ(canvas.At(0, 0), Numbered(1, firstRow));
    EXPECT_EQ(canvas.At(1, 1), Numbered(2, firstRow + 1));
    Canvas direct(2, 2);
    EXPECT_EQ(SetDIBitsToDevice(direct.dc(), 0, 0, 2, 2, 1, 0, 0, 4, dib.bits.data(), dib.header(),
                                DIB_RGB_COLORS),
              4);
    EXPECT_EQ(direct.At(0, 0), Numbered(1, firstRow));
    EXPECT_EQ(direct.At(1, 1), Numbered(2, firstRow + 1));
  }
}

// The block passed for a band starts with the band's first scan line, not with the DIB's. Here
// that means bytes 12 to 35, at a stride of 12.
TEST(DibDrawing, ABandOfScanLinesDrawsOnlyItsRows) {
  Dib whole = Numbered(false);
  // Scan lines 1 and 2 of a bottom-up DIB are rows 2 and 1 from the top.
  const std::vector<uint8_t> band(whole.bits.begin() + static_cast<ptrdiff_t>(whole.stride),
                                  whole.bits.begin() + static_cast<ptrdiff_t>(3 * whole.stride));
  Canvas canvas(4, 4);
  EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 4, 4, 0, 0, 1, 2, band.data(), whole.header(),
                              DIB_RGB_COLORS),
            2);
  EXPECT_EQ(canvas.At(3, 0), kMarker);
  EXPECT_EQ(canvas.At(3, 1), Numbered(3, 1));
  EXPECT_EQ(canvas.At(0, 2), Numbered(0, 2));
  EXPECT_EQ(canvas.At(0, 3), kMarker);
  // More lines asked for than the DIB has: those it has.
  Canvas rest(4, 4);
  EXPECT_EQ(SetDIBitsToDevice(rest.dc(), 0, 0, 4, 4, 0, 0, 3, 9, whole.bits.data(), whole.header(),
                              DIB_RGB_COLORS),
            1);
  EXPECT_EQ(rest.At(0, 0), Numbered(0, 3));  // the first row the block holds is scan line 3
  EXPECT_EQ(rest.At(0, 1), kMarker);
}

// Either extent may be negative on either side. The rectangle then runs left or up from its start,
// and the picture is mirrored when just one of the two signs is negative.
struct ScaleCase {
  int x, y, width, height;                // destination
  int sx, sy, sourceWidth, sourceHeight;  // in the DIB's own coordinates
};

// What a pixel of the destination shows, worked out one pixel at a time: the source pixel at
// floor(offset * source extent / destination extent), counted from the far end when the two
// extents differ in sign; the marker where that pixel is outside the picture.
COLORREF NearestPixel(const ScaleCase& c, int sourceTop, int width, int height, int x, int y) {
  auto axis = [](int64_t at, int64_t start, int64_t extent, int64_t from, int64_t sourceExtent,
                 int64_t size) -> int64_t {
    // This has to be settled before the signs are removed below.
    const bool mirrored = (extent < 0) != (sourceExtent < 0);
    if (extent < 0) {
      // A rectangle at 13 with extent -14 becomes start -1, extent 14, and covers pixels -1 to 12.
      // At pixel 0 the offset is 1, mirrored to 12, and 12 * 7 / 14 picks source column 6.
      start += extent;
      extent = -extent;
    }
    if (sourceExtent < 0) {
      from += sourceExtent;
      sourceExtent = -sourceExtent;
    }
    if (at < start || at >= start + extent) return -1;
    int64_t offset = at - start;
    if (mirrored) offset = extent - 1 - offset;
    // Nothing here is negative except perhaps `from`, so the division rounds down: offset 10 of 11
    // over five source pixels from 1 gives 1 + 50 / 11 = 5. A result below zero passes through the
    // next line and is treated as outside by the caller.
    const int64_t source = from + offset * sourceExtent / extent;
    return source < size ? source : -1;
  };
  const int64_t sx = axis(x, c.x, c.width, c.sx, c.sourceWidth, width);
  const int64_t sy = axis(y, c.y, c.height, sourceTop, c.sourceHeight, height);
  return sx < 0 || sy < 0 ? kMarker : Numbered(static_cast<int>(sx), static_cast<int>(sy));
}

// Nearest-pixel scaling, mirrored or not, partly outside the picture or the canvas: what the
// plain calculation gives, and what StretchBlt gives from the same DIB made a bitmap.
TEST(DibDrawing, ScalingPicksTheNearestPixelAsStretchBltDoes) {
  // The cases cover growing, shrinking, uneven ratios, mirroring through either rectangle, a
  // destination beyond the canvas, a single pixel, and source rectangles that overhang the picture
  // on one or more sides.
  const ScaleCase cases[] = {
      {0, 0, 14, 10, 0, 0, 7, 5},   {0, 0, 3, 2, 0, 0, 7, 5},    {2, 1, 11, 9, 1, 1, 5, 3},
      {13, 0, -14, 10, 0, 0, 7, 5}, {0, 9, 14, -10, 0, 0, 7, 5}, {0, 0, 9, 7, 6, 4, -5, -3},
      {-3, -2, 20, 15, 0, 0, 7, 5}, {1, 1, 1, 1, 0, 0, 7, 5},    {0, 0, 16, 12, -2, -1, 9, 6},
      {0, 0, 7, 5, 3, 0, 7, 5},
  };
  for (bool topDown : {false, true}) {
    const Dib dib = Numbered(topDown, 7, 5);
    // This canvas merely provides a context for CreateDIBitmap to match. The bitmap it yields is
    // upright for both row orders, so StretchBlt always counts its source from the top.
    Canvas bitmapSource(7, 5);
    HBITMAP picture = CreateDIBitmap(bitmapSource.dc(), &dib.header()->bmiHeader, CBM_INIT,
                                     dib.bits.data(), dib.header(), DIB_RGB_COLORS);
    ASSERT_NE(picture, nullptr);
    HDC pictureDc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(pictureDc, picture);
    for (const ScaleCase& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << (topDown ? "top-down " : "bottom-up ") << c.width << "x" << c.height << " at "
                   << c.x << "," << c.y << " from " << c.sx << "," << c.sy << " " << c.sourceWidth
                   << "x" << c.sourceHeight);
      Canvas drawn(16, 12);
      Canvas blitted(16, 12);
      // The result is the full source height without its sign, even where part of the rectangle
      // lies outside the picture or the canvas.
      EXPECT_EQ(
          StretchDIBits(drawn.dc(), c.x, c.y, c.width, c.height, c.sx, c.sy, c.sourceWidth,
                        c.sourceHeight, dib.bits.data(), dib.header(), DIB_RGB_COLORS, SRCCOPY),
          std::abs(c.sourceHeight));
      // The source rectangle counted from the top, in the direction it was given.
      const int low = c.sourceHeight < 0 ? c.sy + c.sourceHeight : c.sy;
      const int fromTop = 5 - low - std::abs(c.sourceHeight);
      // For the case with sy = 4 and height -3 in a bottom-up DIB, low is 1, fromTop is 5 - 1 - 3
      // = 1 and the start becomes 4, from which the negative height runs up over rows 3 to 1.
      const int top =
          topDown ? c.sy : (c.sourceHeight < 0 ? fromTop + std::abs(c.sourceHeight) : fromTop);
      StretchBlt(blitted.dc(), c.x, c.y, c.width, c.height, pictureDc, c.sx, top, c.sourceWidth,
                 c.sourceHeight, SRCCOPY);
      // Differences are counted over the 192 pixels and checked once, so a broken case gives one
      // message rather than hundreds.
      int wrong = 0;
      int unlikeStretchBlt = 0;
      for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 16; ++x) {
          wrong += drawn.At(x, y) != NearestPixel(c, top, 7, 5, x, y);
          unlikeStretchBlt += drawn.At(x, y) != blitted.At(x, y);
        }
      }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(unlikeStretchBlt, 0);
    }
    // The context has to let go of the bitmap before the bitmap can be deleted.
    SelectObject(pictureDc, old);
    DeleteDC(pictureDc);
    DeleteObject(picture);
  }
}

// Spells out two simple results by hand, independent of the calculation in NearestPixel.
TEST(DibDrawing, DoublingMakesEachPixelABlockAndMirroringReversesTheRow) {
  const Dib dib = Numbered(true, 2, 2);
  Canvas doubled(4, 4);
  StretchDIBits(doubled.dc(), 0, 0, 4, 4, 0, 0, 2, 2, dib.bits.data(), dib.header(), DIB_RGB_COLORS,
                SRCCOPY);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(doubled.At(x, y), Numbered(x / 2, y / 2));
  }
  Canvas mirrored(2, 1);
  // Starting at 2 with width -2 covers columns 1 and 0, so the first source pixel lands on the
  // right. The DIB is top-down, so a source height of 1 takes its top row.
  StretchDIBits(mirrored.dc(), 2, 0, -2, 1, 0, 0, 2, 1, dib.bits.data(), dib.header(),
                DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ(mirrored.At(0, 0), Numbered(1, 0));
  EXPECT_EQ(mirrored.At(1, 0), Numbered(0, 0));
}

// Draws through a child's context into a rectangle as large as the whole host, then compares
// pictures of the host from before and after.
TEST(DibDrawing, DrawingStaysInsideTheWindowsClientArea) {
  HWND host = CreateRecordingWindow("host", nullptr, WS_POPUP | WS_VISIBLE);
  SetWindowPos(host, nullptr, 0, 0, 60, 60, SWP_NOZORDER);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 20, 20, 20, 20, host,
                               nullptr, nullptr, nullptr);
  // Pending messages are handled before the first picture, so late painting is not taken for a
  // difference made by the drawing.
  PumpPending();
  const Picture before = PictureOf(host);
  const Dib dib = Numbered(false, 2, 2);
  HDC dc = GetDC(child);
  // The child sits at (20, 20), so -20 in its coordinates is the host's corner. Without clipping
  // the call would repaint all 60 x 60 pixels.
  EXPECT_EQ(StretchDIBits(dc, -20, -20, 60, 60, 0, 0, 2, 2, dib.bits.data(), dib.header(),
                          DIB_RGB_COLORS, SRCCOPY),
            2);
  ReleaseDC(child, dc);
  const Picture after = PictureOf(host);
  int outside = 0;
  int inside = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 60; ++x) {
      const bool inChild = x >= 20 && x < 40 && y >= 20 && y < 40;
      if (!inChild) outside += after.At(x, y) != before.At(x, y);
    }
  }
  // The child shows the middle of the doubled picture: (-20..40) covers 3 x 30 pixels a colour.
  inside += after.At(20, 20) == 0x000000u;  // top left source pixel: x 0, row 0
  // The child's last pixel is at offset 39 of 60, and 39 * 2 / 60 = 1 picks the second column and
  // row. Picture colours are 0xRRGGBB, so red 1 and green 1 read 0x010100.
  inside += after.At(39, 39) == 0x010100u;  // bottom right: x 1, row 1
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(inside, 2);
  DestroyWindow(host);
}

// SRCINVERT XORs source and destination. The source has full red and blue and no green, so the
// marker's red and blue flip while its green stays 0x34.
TEST(DibDrawing, SourceInvertCombinesWithWhatIsThere) {
  Dib dib(1, 1, 24, false);
  dib.Row(0)[0] = 0xFF;
  dib.Row(0)[1] = 0x00;
  dib.Row(0)[2] = 0xFF;
  Canvas canvas(1, 1);
  StretchDIBits(canvas.dc(), 0, 0, 1, 1, 0, 0, 1, 1, dib.bits.data(), dib.header(), DIB_RGB_COLORS,
                SRCINVERT);
  EXPECT_EQ(canvas.At(0, 0), RGB(0x12 ^ 0xFF, 0x34, 0x56 ^ 0xFF));
}

// Each header case changes one field of a good 2 x 2 DIB and must make both functions return 0.
// After that a good DIB is used with one bad argument at a time.
TEST(DibDrawing, WhatCannotBeReadIsRefusedAndNothingDrawn) {
  struct BadCase {
    const char* what;
    std::function<void(Dib&)> spoil;
  };
  const BadCase cases[] = {
      {"short header", [](Dib& d) { d.edit().biSize = 12; }},
      {"no width", [](Dib& d) { d.edit().biWidth = 0; }},
      {"negative width", [](Dib& d) { d.edit().biWidth = -4; }},
      {"no height", [](Dib& d) { d.edit().biHeight = 0; }},
      {"too wide", [](Dib& d) { d.edit().biWidth = 1 << 20; }},
      {"too tall", [](Dib& d) { d.edit().biHeight = -(1 << 20); }},
      {"odd depth", [](Dib& d) { d.edit().biBitCount = 7; }},
      {"no depth", [](Dib& d) { d.edit().biBitCount = 0; }},
      {"run-length compressed", [](Dib& d) { d.edit().biCompression = 1; }},
      {"fields at 24 bits", [](Dib& d) { d.edit().biCompression = BI_BITFIELDS; }},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case so that the damage does not add up. The pixel block keeps its 2 x 2
    // size, so a reader that believed the larger dimensions would run past its end.
    Dib dib = Numbered(false, 2, 2);
    c.spoil(dib);
    Canvas canvas(2, 2);
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, dib.bits.data(), dib.header(),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 2, 2, 0, 0, 0, 2, dib.bits.data(), dib.header(),
                                DIB_RGB_COLORS),
              0);
    EXPECT_EQ(canvas.At(0, 0), kMarker);
    EXPECT_EQ(canvas.At(1, 1), kMarker);
  }
  const Dib good = Numbered(false, 2, 2);
  Canvas canvas(2, 2);
  const HDC dc = canvas.dc();
  EXPECT_EQ(StretchDIBits(nullptr, 0, 0, 2, 2, 0, 0, 2, 2, good.bits.data(), good.header(),
                          DIB_RGB_COLORS, SRCCOPY),
            0);
  EXPECT_EQ(
      StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, good.header(), DIB_RGB_COLORS, SRCCOPY),
      0);
  EXPECT_EQ(
      StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, good.bits.data(), nullptr, DIB_RGB_COLORS, SRCCOPY),
      0);
  // 7 is neither DIB_RGB_COLORS nor DIB_PAL_COLORS.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, good.bits.data(), good.header(), 7, SRCCOPY),
            0);
  // Start plus width exceeds what a 32-bit int can hold, and the call is expected to refuse it
  // rather than wrap around.
  EXPECT_EQ(StretchDIBits(dc, 0x7FFFFFF0, 0, 0x7FFFFFF0, 2, 0, 0, 2, 2, good.bits.data(),
                          good.header(), DIB_RGB_COLORS, SRCCOPY),
            0);
  // The width is unsigned in this function, and this value does not fit a signed int.
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 0x80000000u, 2, 0, 0, 0, 2, good.bits.data(), good.header(),
                              DIB_RGB_COLORS),
            0);
  EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 2, 2, good.bits.data(), good.header(),
                              DIB_RGB_COLORS),
            0);  // the band starts past the last scan line
  // Source rectangles far outside the DIB read nothing outside it.
  EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, -0x40000000, 0x40000000, 0x7FFFFFFF, 0x7FFFFFFF,
                          good.bits.data(), good.header(), DIB_RGB_COLORS, SRCCOPY),
            0x7FFFFFFF);
  // All calls since the good DIB was made share this canvas, so these two checks cover every one
  // of them.
  EXPECT_EQ(canvas.At(0, 0), kMarker);
  EXPECT_EQ(canvas.At(1, 1), kMarker);
}

}  // namespace
}  // namespace lumo::ui::test
