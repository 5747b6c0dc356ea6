// Graphics in the platform's shape: device contexts for windows and memory, pens, brushes,
// fonts, palettes, device-dependent bitmaps, lines, fills, inversion, text and icons.
#pragma once

#include "platform/ui/bitmap_info.h"
#include "platform/ui/ui_types.h"

// Indexes for GetStockObject, with the values of the Win32 headers; the gaps in the numbering come
// from there.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_PALETTE = 15;
constexpr int DEFAULT_GUI_FONT = 17;

// Styles for CreatePen. A PS_NULL pen draws nothing.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;

// Modes for SetBkMode: whether the gaps in text keep what lies beneath or are filled with the
// background colour. The edit field paints with TRANSPARENT, so its text goes over the background
// it has just filled.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Modes for SetROP2. R2_NOT inverts the target whatever the pen's colour, so drawing the same line
// twice restores it.
constexpr int R2_NOT = 6;
constexpr int R2_COPYPEN = 13;

// The third byte from the right is the truth table of the operation, with 0xF0 for pattern, 0xCC
// for source and 0xAA for target. SRCINVERT has 0xCC ^ 0xAA = 0x66, and DSTINVERT has the
// complement of 0xAA, 0x55.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Modes for SetStretchBltMode.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// What the colour table of a DIB holds: RGBQUAD colours, or 16-bit indexes into the palette
// selected in the context.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
// Without this flag CreateDIBitmap ignores the bits it is given and returns a zero-filled bitmap.
constexpr DWORD CBM_INIT = 0x04;

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
// Pitch sits in the low bits and family in the high four, so the two are combined with OR:
// FIXED_PITCH | FF_MODERN is 0x31.
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
// Counts bytes, terminator included, so a Shift-JIS name has room for 15 two-byte characters.
constexpr int LF_FACESIZE = 32;

// DT_TOP and DT_LEFT are zero: they are what holds when no other alignment is set, and cannot be
// tested for with &.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
// Asks for the rectangle to be measured instead of the text being drawn.
constexpr UINT DT_CALCRECT = 0x0400;
// Turns off the reading of '&' as an underline mark. Edit fields pass it, so an ampersand the user
// types is shown as typed.
constexpr UINT DT_NOPREFIX = 0x0800;

constexpr UINT DI_MASK = 0x1;
constexpr UINT DI_IMAGE = 0x2;
// Both bits together: DI_MASK | DI_IMAGE.
constexpr UINT DI_NORMAL = 0x3;

// Indexes for GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

struct LOGFONTA {
  LONG lfHeight;  // negative: character height in pixels; positive: cell height
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];  // ANSI code page bytes
};
// Five 4-byte LONGs, eight BYTEs and 32 bytes of name make 60. This fails to compile if LONG is 8
// bytes wide, as a plain long is on 64-bit Linux.
static_assert(sizeof(LOGFONTA) == 60);

struct TEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
// Eleven LONGs and nine BYTEs make 53 bytes, padded to 56 for alignment.
static_assert(sizeof(TEXTMETRICA) == 56);

// Red comes first here, while RGBQUAD starts with blue, so one cannot be copied over the other as
// raw bytes.
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
// A header for a block of variable length: palNumEntries entries follow the first two fields,
// though one is declared. A palette of 256 colours takes 4 + 256 * 4 = 1028 bytes.
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// Filled by BeginPaint and handed back to EndPaint, so it must live for the whole of the painting.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Window painting and window contexts.
LUMO_UI_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Each BeginPaint needs its EndPaint, with the same window and struct.
LUMO_UI_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
LUMO_UI_API HDC GetDC(HWND window);
LUMO_UI_API HDC GetWindowDC(HWND window);
// For contexts from GetDC and GetWindowDC; those from CreateCompatibleDC go to DeleteDC.
LUMO_UI_API int ReleaseDC(HWND window, HDC dc);
// A null `rect` stands for the whole client area, which is how the edit field asks for its
// repaints.
LUMO_UI_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
LUMO_UI_API BOOL ValidateRect(HWND window, const RECT* rect);
LUMO_UI_API BOOL UpdateWindow(HWND window);
LUMO_UI_API BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// Memory contexts and objects.
LUMO_UI_API HDC CreateCompatibleDC(HDC dc);
LUMO_UI_API BOOL DeleteDC(HDC dc);
// Returns the object selected before, which callers keep to put back before they delete their own.
LUMO_UI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
LUMO_UI_API BOOL DeleteObject(HGDIOBJ object);
LUMO_UI_API HGDIOBJ GetStockObject(int which);
LUMO_UI_API int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
LUMO_UI_API HPEN CreatePen(int style, int width, COLORREF colour);
LUMO_UI_API HBRUSH CreateSolidBrush(COLORREF colour);
LUMO_UI_API HBRUSH GetSysColorBrush(int index);
// Takes the fields of LOGFONTA as separate arguments, in the order of the struct.
LUMO_UI_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                              DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                              DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                              DWORD pitchAndFamily, LPCSTR face);
LUMO_UI_API HFONT CreateFontIndirectA(const LOGFONTA* font);
LUMO_UI_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A device-dependent bitmap from a DIB of 1, 4, 8 (with their colour table), 16 (5-5-5) or 24
// bits, bottom-up or top-down.
LUMO_UI_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init,
                                   const void* bits, const BITMAPINFO* info, UINT usage);
// Copies the entries, so the caller may free `palette` afterwards. Null for a version other than
// 0x300 or for no entries.
LUMO_UI_API HPALETTE CreatePalette(const LOGPALETTE* palette);
// Returns the palette selected before. `forceBackground` has no effect.
LUMO_UI_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Returns the number of entries in the selected palette and remaps nothing: 0 without a palette,
// all ones for a bad context.
LUMO_UI_API UINT RealizePalette(HDC dc);

// Attributes.
LUMO_UI_API COLORREF SetTextColor(HDC dc, COLORREF colour);
LUMO_UI_API COLORREF SetBkColor(HDC dc, COLORREF colour);
LUMO_UI_API int SetBkMode(HDC dc, int mode);
LUMO_UI_API int SetROP2(HDC dc, int mode);
LUMO_UI_API int SetStretchBltMode(HDC dc, int mode);
LUMO_UI_API int GetStretchBltMode(HDC dc);
LUMO_UI_API int GetDeviceCaps(HDC dc, int index);

// Drawing.
LUMO_UI_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
LUMO_UI_API BOOL LineTo(HDC dc, int x, int y);
LUMO_UI_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
LUMO_UI_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
LUMO_UI_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
LUMO_UI_API BOOL InvertRect(HDC dc, const RECT* rect);
LUMO_UI_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
LUMO_UI_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy,
                        DWORD rop);
LUMO_UI_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx,
                            int sy, int sourceWidth, int sourceHeight, DWORD rop);
// Rows of a DIB (1, 4, 8 bits with their colour table, 16 bits 5-5-5 or BI_BITFIELDS, 24 or 32
// bits; bottom-up or top-down) drawn onto a context. The source rectangle's origin is the
// DIB's lower-left corner when it is bottom-up and its upper-left corner when it is top-down.
// StretchDIBits scales by the nearest pixel and returns the source lines drawn; 0 on failure.
LUMO_UI_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int sx, int sy,
                              int sourceWidth, int sourceHeight, const void* bits,
                              const BITMAPINFO* info, UINT usage, DWORD rop);
// `bits` holds `lines` scan lines from `startScan` on, counted from the DIB's origin; returns
// the lines set, 0 on failure.
LUMO_UI_API int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy,
                                  UINT startScan, UINT lines, const void* bits,
                                  const BITMAPINFO* info, UINT usage);
LUMO_UI_API COLORREF GetPixel(HDC dc, int x, int y);
LUMO_UI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
LUMO_UI_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
LUMO_UI_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step,
                            HBRUSH flickerFree, UINT flags);

// Text in the ANSI code page (Shift-JIS with a Japanese font).
LUMO_UI_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
// `format` combines the DT_ flags.
LUMO_UI_API int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);
LUMO_UI_API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
LUMO_UI_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
