/*
 * Checks what windows, controls, bitmaps and text look like once drawn, and how drawing calls
 * answer bad input. The window tests build a popup, let it or its child paint, take a snapshot
 * with PictureOf and compare single pixels or count differing ones; a snapshot does not follow
 * later changes, so it is taken again after each. Snapshot colours are written 0xRRGGBB, while
 * GetPixel returns a COLORREF that is compared with RGB(). Two small window procedures paint in
 * special ways for the tests that register them. Objects a window or context still uses, such as a
 * label's font, are deleted after it has gone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/tests/ui_test_support.h"

namespace lumo::ui::test {
namespace {

// The grey of button faces and of the host's background.
constexpr uint32_t kFace = 0xC0C0C0;

// Makes a visible popup without a frame, so window and client coordinates agree. The caller
// destroys it, and its children go with it.
HWND Host(int width, int height) {
  HWND w = CreateRecordingWindow("host", nullptr, WS_POPUP | WS_VISIBLE);
  SetWindowPos(w, nullptr, 0, 0, width, height, SWP_NOZORDER);
  return w;
}

// The button covers x 10 to 89 and y 10 to 39, which makes (89, 39) its last pixel and (88, 38)
// the one diagonally inside. The empty caption leaves the middle plain face colour.
TEST(Drawing, AButtonShowsTheClassicFaceAndBevel) {
  HWND host = Host(200, 100);
  HWND button = CreateWindowExA(0, WC_BUTTONA, "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, host,
                                nullptr, nullptr, nullptr);
  Picture p = PictureOf(host);
  ASSERT_EQ(p.width, 200);
  EXPECT_EQ(p.At(50, 25), kFace);
  EXPECT_EQ(p.At(10, 10), 0xFFFFFFu);  // highlight at the top left
  EXPECT_EQ(p.At(89, 39), 0x000000u);  // dark shadow at the bottom right
  EXPECT_EQ(p.At(88, 38), 0x808080u);  // shadow inside it
  // Sets the pushed look directly, with no mouse input or click notification.
  SendMessageA(button, BM_SETSTATE, TRUE, 0);
  p = PictureOf(host);
  EXPECT_EQ(p.At(10, 10), 0x000000u);  // pushed: the bevel turns inwards
  DestroyWindow(host);
}

// The caption goes through the text layout under the GDI lock, which is never taken with the
// window lock held: builds with assertions stop where that order is broken.
TEST(Drawing, ACaptionedWindowShowsItsBarAndTitle) {
  HWND host = CreateRecordingWindow("A caption", nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE);
  SetWindowPos(host, nullptr, 0, 0, 200, 100, SWP_NOZORDER);
  const Picture p = PictureOf(host);
  // Sampled well to the right of the short title, so this is the bar and not a letter.
  const uint32_t bar = p.At(150, 8);
  // Navy is the bar of an active window and grey that of an inactive one; either will do, as
  // activation is not what is tested.
  EXPECT_TRUE(bar == 0x000080u || bar == 0x808080u) << std::hex << bar;
  // Looks for pixels of another colour where the title belongs. A count rather than exact pixels
  // keeps the test free of the font's letter shapes.
  EXPECT_GT(p.CountNot(bar, 3, 3, 100, 18), 20) << "no title in the bar";
  DestroyWindow(host);
}

// Paints everything white, then inverts a vertical line at x = 20 and a horizontal one at y = 50,
// each one pixel wide.
LRESULT InvertingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT all{0, 0, 100, 100};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT line{20, 0, 21, 100};
    InvertRect(dc, &line);
    RECT band{0, 50, 100, 51};
    InvertRect(dc, &band);  // crosses the first: the crossing inverts twice
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// A bar drawn through a window context, its part validated and the rest left to the default
// painting, which erases that rest with the class background.
LRESULT BarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    // GetDC, unlike BeginPaint, leaves the update region as it is, so the bar must be validated by
    // hand below.
    HDC dc = GetDC(window);
    RECT bar{0, 0, 30, 20};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &bar, red);
    DeleteObject(red);
    ReleaseDC(window, dc);
    // Takes the bar out of the update region before the default procedure runs. Without this the
    // default painting would erase the bar with the class background too. There is no return here,
    // so that WM_PAINT does reach it.
    ValidateRect(window, &bar);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Drawing, APartlyValidatedWindowHasOnlyTheRestErased) {
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  WNDCLASSA wc{};
  wc.lpfnWndProc = BarProc;
  wc.lpszClassName = "LumoTestBar";
  wc.hbrBackground = blue;
  ASSERT_TRUE(RegisterClassA(&wc));
  HWND w = CreateWindowExA(0, "LumoTestBar", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, nullptr,
                           nullptr, nullptr, nullptr);
  Picture p = PictureOf(w);
  // The bar ends at x = 29, so (29, 19) is its last red pixel and x = 30 the first column of blue
  // background.
  EXPECT_EQ(p.At(10, 10), 0xFF0000u);
  EXPECT_EQ(p.At(29, 19), 0xFF0000u);
  EXPECT_EQ(p.At(30, 10), 0x0000FFu);
  EXPECT_EQ(p.At(99, 0), 0x0000FFu);
  // The window goes first, since a class cannot be unregistered while a window of it exists.
  DestroyWindow(w);
  UnregisterClassA("LumoTestBar", nullptr);
  DeleteObject(blue);
}

TEST(Drawing, InvertedLinesInvertAndCancelWhereTheyCross) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = InvertingProc;
  wc.lpszClassName = "LumoTestInvert";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "LumoTestInvert", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                           nullptr, nullptr, nullptr);
  Picture p = PictureOf(w);
  // (20, 10) lies on the vertical line alone and (60, 50) on the horizontal one, so both are
  // black. At (20, 50) two inversions give white again, and (21, 10) shows that the line is one
  // pixel wide.
  EXPECT_EQ(p.At(20, 10), 0x000000u);
  EXPECT_EQ(p.At(60, 50), 0x000000u);
  EXPECT_EQ(p.At(20, 50), 0xFFFFFFu);
  EXPECT_EQ(p.At(21, 10), 0xFFFFFFu);
  DestroyWindow(w);
}

// A 2 x 2 picture of 8 bits stretched to 40 x 40 without smoothing: each quarter is exactly its
// palette colour, bottom-up rows taken into account.
struct EightBit {
  // Header, palette and rows must follow one another without gaps, because the struct is passed as
  // a BITMAPINFO whose colour table is expected right behind the header.
  BITMAPINFOHEADER header;
  RGBQUAD palette[4];
  // Two pixels take two bytes, padded to the four that each DIB row is rounded up to.
  uint8_t rows[2][4];
};

TEST(Drawing, StretchedEightBitPictureShowsItsPaletteColours) {
  EightBit dib{};
  // The positive height makes the rows bottom-up, so rows[0] is the lower one. The 4 near the end
  // is the number of palette entries.
  dib.header = BITMAPINFOHEADER{40, 2, 2, 1, 8, BI_RGB, 8, 0, 0, 4, 0};
  dib.palette[0] = RGBQUAD{0, 0, 255, 0};   // red
  dib.palette[1] = RGBQUAD{0, 255, 0, 0};   // green
  dib.palette[2] = RGBQUAD{255, 0, 0, 0};   // blue
  dib.palette[3] = RGBQUAD{10, 20, 30, 0};  // a dark one
  dib.rows[0][0] = 0;                       // bottom row: red, green
  dib.rows[0][1] = 1;
  dib.rows[1][0] = 2;  // top row: blue, dark
  dib.rows[1][1] = 3;
  HWND host = Host(100, 100);
  HDC screen = GetDC(host);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBitmap(screen, &dib.header, CBM_INIT, dib.rows,
                                  reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS);
  ASSERT_TRUE(bitmap);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The call returns the previous mode, which also checks the default of a new context.
  // COLORONCOLOR picks source pixels without blending, which the exact comparison below depends
  // on.
  EXPECT_EQ(SetStretchBltMode(screen, COLORONCOLOR), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(screen, 10, 10, 40, 40, memory, 0, 0, 2, 2, SRCCOPY));
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(host, screen);
  // Marks the window as painted, so that taking the picture does not erase what was drawn straight
  // onto it.
  ValidateRect(host, nullptr);
  Picture p = PictureOf(host);
  for (int y = 10; y < 50; ++y) {
    for (int x = 10; x < 50; ++x) {
      // Each source pixel becomes a 20 x 20 block, so the colours change at 30. The dark entry is
      // stored as blue 10, green 20, red 30 and therefore reads 0x1E140A.
      uint32_t want = y < 30 ? (x < 30 ? 0x0000FFu : 0x1E140Au) : (x < 30 ? 0xFF0000u : 0x00FF00u);
      ASSERT_EQ(p.At(x, y), want) << x << "," << y;
    }
  }
  DestroyWindow(host);
}

// At 16 bits 0x7C00 is full red in 5-5-5: 31 shifted up by three is 248. At 24 bits the bytes 1,
// 2, 3 are blue, green and red, giving RGB(3, 2, 1); the last two bytes pad the row to eight.
TEST(Drawing, SixteenAndTwentyFourBitPicturesKeepTheirColours) {
  struct {
    BITMAPINFOHEADER header;
    uint16_t pixels[2];
  } sixteen{{40, 2, 1, 1, 16, BI_RGB, 4, 0, 0, 0, 0}, {0x7C00, 0x001F}};
  struct {
    BITMAPINFOHEADER header;
    uint8_t pixels[8];
  } twentyFour{{40, 2, 1, 1, 24, BI_RGB, 8, 0, 0, 0, 0}, {1, 2, 3, 200, 100, 50, 0, 0}};
  HWND host = Host(20, 20);
  HDC screen = GetDC(host);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP a = CreateDIBitmap(screen, &sixteen.header, CBM_INIT, sixteen.pixels,
                             reinterpret_cast<const BITMAPINFO*>(&sixteen), DIB_RGB_COLORS);
  HBITMAP b = CreateDIBitmap(screen, &twentyFour.header, CBM_INIT, twentyFour.pixels,
                             reinterpret_cast<const BITMAPINFO*>(&twentyFour), DIB_RGB_COLORS);
  SelectObject(memory, a);
  EXPECT_EQ(GetPixel(memory, 0, 0), RGB(248, 0, 0));
  EXPECT_EQ(GetPixel(memory, 1, 0), RGB(0, 0, 248));
  SelectObject(memory, b);
  EXPECT_EQ(GetPixel(memory, 0, 0), RGB(3, 2, 1));
  EXPECT_EQ(GetPixel(memory, 1, 0), RGB(50, 100, 200));
  // The second bitmap is still selected, so the context is deleted before the bitmaps.
  DeleteDC(memory);
  DeleteObject(a);
  DeleteObject(b);
  ReleaseDC(host, screen);
  DestroyWindow(host);
}

// A zero width, an excessive width, a missing header and a depth of 7 must each give no bitmap.
// The first three pass no pixels, so there the header alone has to decide.
TEST(Drawing, ABadBitmapHeaderIsRefused) {
  BITMAPINFOHEADER h{40, 0, 2, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  EXPECT_EQ(CreateDIBitmap(nullptr, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  h.biWidth = 100000;
  EXPECT_EQ(CreateDIBitmap(nullptr, &h, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  EXPECT_EQ(CreateDIBitmap(nullptr, nullptr, 0, nullptr, nullptr, DIB_RGB_COLORS), nullptr);
  h = BITMAPINFOHEADER{40, 2, 2, 1, 7, BI_RGB, 0, 0, 0, 0, 0};
  // Real pixels are supplied here, so that the depth remains the reason for the refusal.
  uint8_t bits[16] = {};
  EXPECT_EQ(CreateDIBitmap(nullptr, &h, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&h),
                           DIB_RGB_COLORS),
            nullptr);
}

// The text and the face name are bytes in the code page that goes with the charset, not UTF-8.
struct LabelCase {
  const char* text;
  BYTE charset;
  const char* face;
};

TEST(Drawing, LabelsDrawTheirTextInsideTheirRectangle) {
  const LabelCase cases[] = {
      {"Capture Enable", DEFAULT_CHARSET, "Arial"},
      // "ビデオ ソース" in Shift-JIS, in the Japanese face.
      {"\x83\x72\x83\x66\x83\x49\x20\x83\x5c\x81\x5b\x83\x58", SHIFTJIS_CHARSET,
       "\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e"},
  };
  for (const LabelCase& c : cases) {
    HWND host = Host(200, 60);
    HWND label = CreateWindowExA(0, WC_STATICA, c.text, WS_CHILD | WS_VISIBLE | SS_LEFT, 20, 20,
                                 150, 20, host, nullptr, nullptr, nullptr);
    // A negative height asks for that character height, here 12 pixels, which leaves room in the
    // label's 20 rows.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, c.charset, 0, 0, 0,
                             VARIABLE_PITCH | FF_SWISS, c.face);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    Picture p = PictureOf(host);
    // Enough pixels inside the label must differ from the background, and none in the strips above
    // and below it, so text that is missing or spills out fails.
    EXPECT_GT(p.CountNot(kFace, 20, 20, 170, 40), 20) << c.text;
    EXPECT_EQ(p.CountNot(kFace, 0, 0, 200, 19), 0) << c.text;
    EXPECT_EQ(p.CountNot(kFace, 0, 41, 200, 60), 0) << c.text;
    // The label keeps using the font it was given without owning it, so the window goes before the
    // font.
    DestroyWindow(host);
    DeleteObject(font);
  }
}

// Drawn text is kept for repainting: whatever changes what a label shows (its text, its font,
// its colour when disabled) shows at once, and the same text looks the same again.
TEST(Drawing, ALabelShowsWhatItWasLastGiven) {
  HWND host = Host(200, 40);
  HWND label = CreateWindowExA(0, WC_STATICA, "Shutter", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10,
                               180, 20, host, nullptr, nullptr, nullptr);
  const Picture first = PictureOf(host);
  // Counts the pixels that differ. It walks the first picture's pixels, so both must be of the
  // same size, as two pictures of one host are.
  auto differing = [](const Picture& a, const Picture& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
  };
  SetWindowTextA(label, "Shutter speed");
  EXPECT_GT(differing(first, PictureOf(host)), 0);
  SetWindowTextA(label, "Shutter");
  // Going back to the first text must give the same picture to the pixel, with nothing left over
  // from the longer one.
  EXPECT_EQ(differing(first, PictureOf(host)), 0);
  HFONT bold = CreateFontA(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                           VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
  SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
  const Picture inBold = PictureOf(host);
  EXPECT_GT(differing(first, inBold), 0);
  EnableWindow(label, FALSE);
  const Picture disabled = PictureOf(host);
  // Compared with the bold picture and not the first, so that disabling the label is the one
  // change that can account for the difference.
  EXPECT_GT(differing(inBold, disabled), 0);
  DestroyWindow(host);
  DeleteObject(bold);
}

TEST(Drawing, TextMetricsFollowTheRequestedHeight) {
  HWND host = Host(20, 20);
  HDC dc = GetDC(host);
  HFONT small = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HFONT large = CreateFontA(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  TEXTMETRICA a;
  TEXTMETRICA b;
  SelectObject(dc, small);
  GetTextMetricsA(dc, &a);
  SIZE narrow;
  GetTextExtentPoint32A(dc, "Capture", 7, &narrow);
  SelectObject(dc, large);
  GetTextMetricsA(dc, &b);
  SIZE wide;
  GetTextExtentPoint32A(dc, "Capture", 7, &wide);
  // The requested 12 excludes the space for accents that tmHeight includes, so the reported height
  // may be somewhat larger, but not smaller.
  EXPECT_GE(a.tmHeight, 12);
  EXPECT_LE(a.tmHeight, 16);
  // Twice the requested size must give clearly more than one and a half times the height and
  // width. The margin allows for rounding and for the bold face: a height of 14 would require more
  // than 21.
  EXPECT_GT(b.tmHeight, a.tmHeight * 3 / 2);
  EXPECT_GT(wide.cx, narrow.cx * 3 / 2);
  EXPECT_EQ(b.tmWeight, FW_BOLD);
  // The large font is still selected, so the context is released before the fonts are deleted.
  ReleaseDC(host, dc);
  DeleteObject(small);
  DeleteObject(large);
  DestroyWindow(host);
}

// The handles are made-up numbers that no call returned. Each function must report failure in its
// own way, as FALSE, 0 or null, instead of following the value as a pointer.
TEST(Drawing, CallsOnBadContextsFailQuietly) {
  HDC bogus = reinterpret_cast<HDC>(uintptr_t{0x1234});
  RECT r{0, 0, 10, 10};
  EXPECT_FALSE(InvertRect(bogus, &r));
  EXPECT_EQ(FillRect(bogus, &r, nullptr), 0);
  EXPECT_FALSE(TextOutA(bogus, 0, 0, "x", 1));
  EXPECT_FALSE(StretchBlt(bogus, 0, 0, 1, 1, bogus, 0, 0, 1, 1, SRCCOPY));
  EXPECT_EQ(SelectObject(bogus, GetStockObject(BLACK_PEN)), nullptr);
  EXPECT_EQ(GetDC(reinterpret_cast<HWND>(uintptr_t{0x4321})), nullptr);
}

// Released window contexts are kept for the next GetDC or BeginPaint; until then they are no
// contexts, and the next one starts with none of the last one's choices.
TEST(Drawing, AReleasedWindowContextIsNoContextUntilHandedOutAgain) {
  HWND host = Host(40, 40);
  HDC dc = GetDC(host);
  ASSERT_NE(dc, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // These two choices are made only so that the end of the test can show they were not carried
  // over.
  SelectObject(dc, red);
  SetBkMode(dc, TRANSPARENT);
  EXPECT_EQ(ReleaseDC(host, dc), 1);
  RECT r{0, 0, 10, 10};
  // The brush and rectangle are good, so the released context is the reason for the 0. Releasing
  // it twice and deleting it must fail as well.
  EXPECT_EQ(FillRect(dc, &r, red), 0);
  EXPECT_EQ(ReleaseDC(host, dc), 0);
  EXPECT_FALSE(DeleteDC(dc));
  HDC again = GetDC(host);
  ASSERT_NE(again, nullptr);
  // SetBkMode and SelectObject return what was set before. Getting OPAQUE and the white brush, the
  // defaults, proves that the transparent mode and the red brush are gone.
  EXPECT_EQ(SetBkMode(again, OPAQUE), OPAQUE);
  EXPECT_EQ(SelectObject(again, GetStockObject(WHITE_BRUSH)), GetStockObject(WHITE_BRUSH));
  ReleaseDC(host, again);
  DeleteObject(red);
  DestroyWindow(host);
}

}  // namespace
}  // namespace lumo::ui::test
