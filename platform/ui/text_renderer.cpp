/*
 * Implements the GDI text calls on pango. The public functions check their arguments, take the GDI
 * lock and look up the device context; drawing and measuring then ask TextImageOf for a cached
 * image, passing a layout maker that runs on a miss. The makers strip '&' marks, convert the text
 * to UTF-8 and choose a font. Placement, background and clipping are worked out afterwards from
 * the image's size, so they stay out of the cache key. The pango context and the metrics table are
 * shared by all callers and rely on that lock.
 */
#include "platform/ui/text_renderer.h"

#include <pango/pangocairo.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ansi_text.h"
#include "platform/ui/raster.h"
#include "platform/ui/text_images.h"

namespace lumo::ui {
namespace {

// Built on first use and kept for the life of the process. Metric hinting rounds advances to whole
// pixels, which keeps measured and drawn widths in step.
PangoContext* Context() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(c, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(c, 96);
    return c;
  }();
  return context;
}

// A byte of 0x80 or above in the face name is taken as part of a double-byte Japanese name;
// romanised names are matched by substring, ignoring case.
bool IsJapaneseFont(const LOGFONTA& font) {
  if (font.lfCharSet == SHIFTJIS_CHARSET) return true;
  for (const char* p = font.lfFaceName; *p; ++p) {
    if (static_cast<unsigned char>(*p) >= 0x80) return true;
  }
  return strcasestr(font.lfFaceName, "gothic") || strcasestr(font.lfFaceName, "mincho");
}

// The Japanese test comes first, so a fixed-pitch Japanese font does not fall into the monospace
// branch. The low two bits of lfPitchAndFamily are the pitch and the high four the family. The
// second family in each list supplies glyphs the first lacks.
const char* FamilyFor(const LOGFONTA& font) {
  if (IsJapaneseFont(font)) return "IPAPGothic,Liberation Sans";
  if (strcasestr(font.lfFaceName, "courier") || (font.lfPitchAndFamily & 0x3) == FIXED_PITCH ||
      (font.lfPitchAndFamily & 0xF0) == FF_MODERN) {
    return "Liberation Mono,IPAGothic";
  }
  if (strcasestr(font.lfFaceName, "times") || (font.lfPitchAndFamily & 0xF0) == FF_ROMAN) {
    return "Liberation Serif,IPAPMincho";
  }
  return "Liberation Sans,IPAPGothic";
}

// Ascent + descent per pixel of em, to turn a cell height into a character height.
double CellPerEm(const char* family) {
  PangoFontDescription* d = pango_font_description_from_string(family);
  // Measured at 100 pixels so that hinting's rounding hardly affects the ratio.
  pango_font_description_set_absolute_size(d, 100.0 * PANGO_SCALE);
  PangoFontMetrics* m = pango_context_get_metrics(Context(), d, nullptr);
  double cell = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) /
                (100.0 * PANGO_SCALE);
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  // An implausibly small result falls back to a typical ratio, which also keeps the caller's
  // division away from zero.
  return cell > 0.5 ? cell : 1.15;
}

PangoFontDescription* DescriptionFor(const LOGFONTA& font) {
  const char* family = FamilyFor(font);
  PangoFontDescription* d = pango_font_description_from_string(family);
  double em;
  // A negative height is the character height, a positive one the whole cell: -12 gives an em of
  // 12, while 16 at a ratio of 1.15 gives about 13.9. Zero asks for a default.
  if (font.lfHeight < 0) {
    em = -static_cast<double>(font.lfHeight);
  } else if (font.lfHeight > 0) {
    em = font.lfHeight / CellPerEm(family);
  } else {
    em = 11;
  }
  em = std::clamp(em, 1.0, 1000.0);
  // An absolute size is in device units, so the context's resolution does not scale it.
  pango_font_description_set_absolute_size(d, em * PANGO_SCALE);
  pango_font_description_set_weight(d,
                                    font.lfWeight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  if (font.lfItalic) pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
  return d;
}

// The text without its '&' marks, and where the mnemonic's UTF-8 bytes are.
struct Prepared {
  std::string utf8;
  int underline_start = -1;
  int underline_end = -1;
};

// "Save && E&xit" becomes "Save & Exit" with the mnemonic at byte 8. The first mark wins; later
// ones are removed without an underline.
Prepared Prepare(std::string_view ansi, bool prefix) {
  Prepared p;
  if (!prefix) {
    p.utf8 = AnsiToUtf8(ansi);
    return p;
  }
  std::string plain;
  size_t underline = std::string::npos;
  for (size_t i = 0; i < ansi.size(); ++i) {
    auto c = static_cast<unsigned char>(ansi[i]);
    // Both bytes are copied together, because a trail byte can have the value of a lead byte and
    // would throw the scan out of step.
    if (IsLeadByte(c) && i + 1 < ansi.size()) {
      plain.push_back(ansi[i]);
      plain.push_back(ansi[++i]);
      continue;
    }
    // A '&' at the very end has nothing to mark and stays in the text.
    if (c == '&' && i + 1 < ansi.size()) {
      ++i;
      if (ansi[i] != '&' && underline == std::string::npos) underline = plain.size();
    }
    plain.push_back(ansi[i]);
  }
  if (underline == std::string::npos) {
    p.utf8 = AnsiToUtf8(plain);
    return p;
  }
  size_t length = IsLeadByte(static_cast<unsigned char>(plain[underline])) ? 2 : 1;
  // Pango wants UTF-8 byte offsets, which differ from the ANSI ones. Converting the three pieces
  // separately yields them from the pieces' lengths.
  std::string before = AnsiToUtf8(std::string_view(plain).substr(0, underline));
  std::string mark = AnsiToUtf8(std::string_view(plain).substr(underline, length));
  p.utf8 = before + mark + AnsiToUtf8(std::string_view(plain).substr(underline + length));
  p.underline_start = static_cast<int>(before.size());
  p.underline_end = static_cast<int>(before.size() + mark.size());
  return p;
}

PangoLayout* MakeLayout(const LOGFONTA& font, const Prepared& text) {
  PangoLayout* layout = pango_layout_new(Context());
  PangoFontDescription* d = DescriptionFor(font);
  pango_layout_set_font_description(layout, d);
  pango_font_description_free(d);
  pango_layout_set_text(layout, text.utf8.c_str(), static_cast<int>(text.utf8.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  if (text.underline_start >= 0 || font.lfUnderline) {
    PangoAttribute* u = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    // A new attribute covers the whole text, which is what lfUnderline needs; a mnemonic narrows
    // it to its own bytes.
    if (!font.lfUnderline) {
      u->start_index = static_cast<guint>(text.underline_start);
      u->end_index = static_cast<guint>(text.underline_end);
    }
    // The list takes ownership of the attribute, so it is not freed here.
    pango_attr_list_insert(attrs, u);
  }
  if (font.lfStrikeOut) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, attrs);
  // The layout holds its own reference to the list.
  pango_attr_list_unref(attrs);
  return layout;
}

// Runs of TextOutA and GetTextExtentPoint32A: the text as it stands, '&' marks when `format`
// lacks DT_NOPREFIX.
PangoLayout* MakeRunLayout(const LOGFONTA& font, std::string_view ansi, UINT format, int) {
  return MakeLayout(font, Prepare(ansi, !(format & DT_NOPREFIX)));
}

// DrawTextA's layout; `boxWidth` is the width to break lines at, 0 for none.
PangoLayout* MakeBoxLayout(const LOGFONTA& font, std::string_view ansi, UINT format, int boxWidth) {
  std::string text(ansi);
  // Pango would start a new line at these characters. Replacing bytes before conversion is
  // harmless to double-byte text, whose trail bytes are never CR or LF.
  if (format & DT_SINGLELINE) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
  }
  PangoLayout* layout = MakeLayout(font, Prepare(text, !(format & DT_NOPREFIX)));
  if (boxWidth > 0) {
    pango_layout_set_width(layout, boxWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  // With a width set, lines align within the box; without one, they align against the longest line
  // and LayoutText places the block.
  PangoAlignment align = (format & DT_CENTER)  ? PANGO_ALIGN_CENTER
                         : (format & DT_RIGHT) ? PANGO_ALIGN_RIGHT
                                               : PANGO_ALIGN_LEFT;
  pango_layout_set_alignment(layout, align);
  return layout;
}

// What of DrawTextA's format changes the layout; the rest only places it.
constexpr UINT kLayoutFormat = DT_CENTER | DT_RIGHT | DT_WORDBREAK | DT_SINGLELINE | DT_NOPREFIX;
// Keeps the runs' images apart from DrawTextA's in the cache.
constexpr UINT kRunFormat = 0x80000000;

// The flag lies outside kLayoutFormat, so a run and a DrawTextA text with equal bytes get separate
// entries.
UINT RunFormat(bool prefix) { return kRunFormat | (prefix ? 0 : DT_NOPREFIX); }

TEXTMETRICA MeasureFont(const LOGFONTA& font) {
  PangoFontDescription* d = DescriptionFor(font);
  PangoFontMetrics* m = pango_context_get_metrics(Context(), d, nullptr);
  TEXTMETRICA tm{};
  tm.tmAscent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
  tm.tmDescent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  int em = PANGO_PIXELS(pango_font_description_get_size(d));
  // The part of the cell beyond the em: a height of 15 with an em of 13 gives 2.
  tm.tmInternalLeading = std::max(0, tm.tmHeight - em);
  pango_font_metrics_unref(m);
  pango_font_description_free(d);
  LOGFONTA plain = font;
  plain.lfUnderline = 0;
  Prepared x{"x", -1, -1};
  Prepared w{"W", -1, -1};
  PangoLayout* lx = MakeLayout(plain, x);
  PangoLayout* lw = MakeLayout(plain, w);
  int width = 0;
  int height = 0;
  // The width of "x" stands for the average and that of "W" for the maximum; the face is not
  // scanned.
  pango_layout_get_pixel_size(lx, &width, &height);
  tm.tmAveCharWidth = width;
  pango_layout_get_pixel_size(lw, &width, &height);
  tm.tmMaxCharWidth = width;
  g_object_unref(lx);
  g_object_unref(lw);
  // A weight of 0 means the request left it open, so normal is reported.
  tm.tmWeight = font.lfWeight ? font.lfWeight : FW_NORMAL;
  tm.tmDigitizedAspectX = 96;
  tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = '?';
  tm.tmBreakChar = ' ';
  tm.tmItalic = font.lfItalic;
  tm.tmUnderlined = font.lfUnderline;
  tm.tmStruckOut = font.lfStrikeOut;
  // The low bit set means variable pitch in this record.
  tm.tmPitchAndFamily = static_cast<BYTE>((font.lfPitchAndFamily & 0xF0) | 0x06);
  tm.tmCharSet = IsJapaneseFont(font) ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  return tm;
}

}  // namespace

SIZE MeasureText(const LOGFONTA& font, std::string_view ansi, bool prefix) {
  // Empty text still has the height of a line, so callers can reserve room for it.
  if (ansi.empty()) return SIZE{0, FontMetrics(font).tmHeight};
  GdiGuard guard(GdiLock());
  const TextImage& image = TextImageOf(font, ansi, RunFormat(prefix), 0, MakeRunLayout);
  return SIZE{image.width, image.height};
}

// Returns a copy, since the slot may be reused later. Slots are replaced in order of arrival, not
// of use: the 17th font overwrites the first.
TEXTMETRICA FontMetrics(const LOGFONTA& font) {
  // The last fonts asked about: controls ask with every paint.
  struct Known {
    LOGFONTA font;
    TEXTMETRICA metrics;
  };
  constexpr size_t kKnownFonts = 16;
  static std::array<Known, kKnownFonts> known;
  static size_t count = 0;
  static size_t next = 0;
  GdiGuard guard(GdiLock());
  for (size_t i = 0; i < count; ++i) {
    // Compares raw bytes, so leftovers after the face name's terminator can cause a repeat
    // measurement but not a wrong match.
    if (memcmp(&known[i].font, &font, sizeof font) == 0) return known[i].metrics;
  }
  Known& slot = known[next];
  next = (next + 1) % kKnownFonts;
  count = std::min(count + 1, kKnownFonts);
  slot.font = font;
  slot.metrics = MeasureFont(font);
  return slot.metrics;
}

void RenderText(DeviceContext& dc, const LOGFONTA& font, std::string_view ansi, int x, int y,
                COLORREF colour, bool prefix) {
  const TextImage& image = TextImageOf(font, ansi, RunFormat(prefix), 0, MakeRunLayout);
  if (dc.back_mode == OPAQUE) {
    // Filled before the glyphs, because ink may reach outside the logical cell and must stay on
    // top.
    FillPixels(dc, RECT{x, y, x + image.width, y + image.height}, PixelOf(dc.back_colour));
  }
  DrawTextImage(dc, image, x, y, colour, nullptr);
}

int LayoutText(DeviceContext& dc, const LOGFONTA& font, std::string_view ansi, RECT* rect,
               UINT format, COLORREF colour) {
  int boxWidth = rect->right - rect->left;
  bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && boxWidth > 0;
  // Unwrapped text passes a width of 0, so boxes of different widths share one cached image.
  const TextImage& image =
      TextImageOf(font, ansi, format & kLayoutFormat, wrap ? boxWidth : 0, MakeBoxLayout);
  int w = image.width;
  // FontMetrics uses MakeLayout directly and leaves the text cache alone, so `image` remains valid
  // across this call.
  int h = ansi.empty() ? FontMetrics(font).tmHeight : image.height;
  // Measures without drawing: the rectangle's left and top stay, and wrapped text does not widen
  // it.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + (wrap ? std::min(w, boxWidth) : w);
    rect->bottom = rect->top + h;
    return h;
  }
  int x = rect->left;
  // Wrapped lines were already aligned inside the box by pango. Otherwise the block moves: text 40
  // wide centred in a box of 100 starts 30 from the left.
  if (!wrap) {
    if (format & DT_CENTER) x = rect->left + (boxWidth - w) / 2;
    if (format & DT_RIGHT) x = rect->right - w;
  }
  int y = rect->top;
  // Vertical alignment applies to single lines. A height of 15 centred in 20 starts 2 below the
  // top.
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - h) / 2;
    if (format & DT_BOTTOM) y = rect->bottom - h;
  }
  if (dc.back_mode == OPAQUE) {
    // Wrapped text gets a background across the full box width, unwrapped text just behind itself.
    RECT back{x, y, x + (wrap ? boxWidth : w), y + h};
    if (!(format & DT_NOCLIP)) {
      back.left = std::max(back.left, rect->left);
      back.top = std::max(back.top, rect->top);
      back.right = std::min(back.right, rect->right);
      back.bottom = std::min(back.bottom, rect->bottom);
    }
    FillPixels(dc, back, PixelOf(dc.back_colour));
  }
  DrawTextImage(dc, image, x, y, colour, (format & DT_NOCLIP) ? nullptr : rect);
  return h;
}

}  // namespace lumo::ui

using namespace lumo::ui;

// The length is required and '&' is drawn literally, unlike in DrawTextA.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  if (!text || length < 0) return FALSE;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  RenderText(*c, FontOf(*c), std::string_view(text, static_cast<size_t>(length)), x, y,
             c->text_colour, false);
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!text || !rect) return 0;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return 0;
  // A negative length means the text is null-terminated.
  size_t n = length < 0 ? strlen(text) : static_cast<size_t>(length);
  return LayoutText(*c, FontOf(*c), std::string_view(text, n), rect, format, c->text_colour);
}

// Measures with the format TextOutA draws with, so measuring and then drawing a string lays it out
// once.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size) {
  if (!text || !size || length < 0) return FALSE;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  *size = MeasureText(FontOf(*c), std::string_view(text, static_cast<size_t>(length)), false);
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (!metrics) return FALSE;
  // FontMetrics takes the lock again, so it must allow re-entry by the thread holding it.
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  *metrics = FontMetrics(FontOf(*c));
  return TRUE;
}
