// Icons and cursors: the standard ones, and a module's from .ico / .cur bytes or the text form.
#include "platform/ui/icons.h"

#include <cairo.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "platform/base/resources.h"
#include "platform/ui/icon_image.h"
#include "platform/ui/raster.h"

namespace lumo::ui {
namespace {

// Turns icon and cursor data into straight-alpha pixels, keeps the results for the life of the
// process and draws them. Load first asks the name cache, then takes built-in text art or a
// module's resource and sends it through ParseIconResource, which tries the text form and then an
// icon directory holding a PNG or a DIB. Keep stores the picture and uses its address as the
// handle. IconLock guards both the picture map and the name cache, but is not held while parsing.
// Stored pictures are never removed, so pointers from IconImageOf stay valid after the lock is
// released.
uint32_t PaletteColour(char c) {
  switch (c) {
    case 'K':
      return 0xFF000000;
    case 'r':
      return 0xFF800000;
    case 'g':
      return 0xFF008000;
    case 'y':
      return 0xFF808000;
    case 'b':
      return 0xFF000080;
    case 'm':
      return 0xFF800080;
    case 'c':
      return 0xFF008080;
    case 'L':
      return 0xFFC0C0C0;
    case 'D':
      return 0xFF808080;
    case 'R':
      return 0xFFFF0000;
    case 'G':
      return 0xFF00FF00;
    case 'Y':
      return 0xFFFFFF00;
    case 'B':
      return 0xFF0000FF;
    case 'M':
      return 0xFFFF00FF;
    case 'C':
      return 0xFF00FFFF;
    case 'W':
      return 0xFFFFFFFF;
    default:
      return 0;  // '.' and anything else: transparent
  }
}

// "LUMOICON w h\n" or "LUMOCURSOR w h x y\n", then h rows of w palette characters.
bool ParseText(const char* text, size_t size, IconImage* out) {
  // The copy adds the terminating zero that sscanf needs; resource bytes need not end in one.
  std::string s(text, size);
  int w = 0;
  int h = 0;
  int hx = 0;
  int hy = 0;
  int consumed = 0;
  if (s.rfind("LUMOICON ", 0) == 0) {
    // %n does not count towards sscanf's result, so two numbers give 2. It stores where reading
    // stopped: 14 for "LUMOICON 16 16".
    if (sscanf(s.c_str(), "LUMOICON %d %d%n", &w, &h, &consumed) < 2) return false;
  } else if (s.rfind("LUMOCURSOR ", 0) == 0) {
    if (sscanf(s.c_str(), "LUMOCURSOR %d %d %d %d%n", &w, &h, &hx, &hy, &consumed) < 4) {
      return false;
    }
  } else {
    return false;
  }
  // Limits the allocation below and keeps the int product y * w + x small.
  if (w <= 0 || h <= 0 || w > 256 || h > 256) return false;
  out->width = w;
  out->height = h;
  out->hotspot = POINT{hx, hy};
  out->argb.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  size_t at = static_cast<size_t>(consumed);
  // Line breaks and spaces are skipped only before a row. Within a row each character is a pixel,
  // so a row that is too short takes its line break as a transparent one.
  for (int y = 0; y < h; ++y) {
    while (at < s.size() && (s[at] == '\n' || s[at] == '\r' || s[at] == ' ')) ++at;
    for (int x = 0; x < w; ++x) {
      // Too few characters is a failure, though `out` has been partly written by then; callers
      // must not use it after false.
      if (at >= s.size()) return false;
      out->argb[static_cast<size_t>(y * w + x)] = PaletteColour(s[at++]);
    }
  }
  return true;
}

// Reads little-endian bytes one at a time, so neither alignment nor host byte order matters: bytes
// 20 01 give 0x0120.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Dword(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The read position that cairo's callback moves forward. It borrows the bytes, which must outlive
// the decoding call.
struct PngReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<PngReader*>(closure);
  // cairo expects exactly `length` bytes, so a short remainder is an error and not a partial read.
  if (r->at + length > r->size) return CAIRO_STATUS_READ_ERROR;
  memcpy(out, r->data + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

bool DecodePng(const uint8_t* data, size_t size, IconImage* out) {
  PngReader reader{data, size, 0};
  // cairo returns a surface object even on failure, so the outcome is read from its status and the
  // surface is destroyed on both paths.
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
  bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
            cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
  if (ok) {
    out->width = cairo_image_surface_get_width(s);
    out->height = cairo_image_surface_get_height(s);
    out->argb.resize(static_cast<size_t>(out->width) * static_cast<size_t>(out->height));
    const uint8_t* bytes = cairo_image_surface_get_data(s);
    // Rows may be padded, so they are addressed by cairo's stride and not by width * 4.
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < out->height; ++y) {
      for (int x = 0; x < out->width; ++x) {
        uint32_t p;
        memcpy(&p, bytes + y * stride + x * 4, 4);
        // Each channel is divided by alpha with rounding: a stored 64 at alpha 128 becomes (64 *
        // 255 + 64) / 128 = 128. Alpha 0 gives 0, which avoids dividing by zero.
        uint32_t a = p >> 24;
        // cairo keeps premultiplied colour.
        auto un = [&](int shift) { return a ? ((((p >> shift) & 0xFF) * 255 + a / 2) / a) : 0; };
        out->argb[static_cast<size_t>(y * out->width + x)] =
            (a << 24) | (un(16) << 16) | (un(8) << 8) | un(0);
      }
    }
  }
  cairo_surface_destroy(s);
  return ok;
}

// Decodes a bitmap without a file header: the info header, a palette for up to 8 bits, the colour
// rows and then a 1-bit mask. Both sets of rows are stored bottom-up.
bool DecodeDib(const uint8_t* data, size_t size, IconImage* out) {
  if (size < 40 || Dword(data) < 40) return false;
  int32_t width = static_cast<int32_t>(Dword(data + 4));
  // The stored height counts the colour rows and the mask rows together, so a 32-pixel icon says
  // 64.
  int32_t height = static_cast<int32_t>(Dword(data + 8)) / 2;  // colour and mask
  int bits = Word(data + 14);
  uint32_t used = Dword(data + 32);
  if (width <= 0 || height <= 0 || width > 256 || height > 256) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  // A count of zero means the full palette, such as 16 entries for 4 bits. Deeper pictures are
  // read without a palette.
  size_t colours = bits <= 8 ? (used ? used : (1u << bits)) : 0;
  if (colours > 256) return false;
  size_t paletteAt = Dword(data);
  size_t pixelsAt = paletteAt + colours * 4;
  // Rows are padded to whole 32-bit units: 20 pixels of 4 bits are 80 bits, so three units or 12
  // bytes.
  size_t stride = ((static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32) * 4;
  size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  size_t maskAt = pixelsAt + stride * static_cast<size_t>(height);
  // The colour rows must fit completely. As they come after the palette, this check covers the
  // palette reads too.
  if (maskAt > size) return false;
  // A missing or cut-off mask is tolerated; the masking step is then skipped.
  bool hasMask = maskAt + maskStride * static_cast<size_t>(height) <= size;
  out->width = width;
  out->height = height;
  out->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    // Row 0 of the result is the last one stored.
    const uint8_t* row = data + pixelsAt + stride * static_cast<size_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t p = 0;
      if (bits <= 8) {
        size_t bit = static_cast<size_t>(x) * static_cast<size_t>(bits);
        // Pixels are packed from the high bits down. With 4 bits, x = 3 starts at bit 12, so byte
        // 1 is shifted by 8 - 4 - 4 = 0 and gives its low half.
        unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // An index beyond the palette leaves the pixel 0: transparent without a mask, opaque black
        // where a mask bit is clear.
        if (index < colours) {
          const uint8_t* q = data + paletteAt + index * 4;
          p = 0xFF000000 | (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
        }
      } else {
        const uint8_t* q = row + static_cast<size_t>(x) * static_cast<size_t>(bits / 8);
        uint32_t a = bits == 32 ? q[3] : 0xFF;
        // A 32-bit picture may leave its alpha bytes all zero, so one non-zero value is needed
        // before alpha is believed.
        anyAlpha = anyAlpha || (bits == 32 && a != 0);
        p = (a << 24) | (uint32_t{q[2]} << 16) | (uint32_t{q[1]} << 8) | q[0];
      }
      out->argb[static_cast<size_t>(y * width + x)] = p;
    }
  }
  // Real alpha takes precedence and the mask is ignored. Every other picture gets its transparency
  // from the mask, if there is one.
  if (bits == 32 && anyAlpha) return true;
  for (int32_t y = 0; y < height && hasMask; ++y) {
    const uint8_t* row = data + maskAt + maskStride * static_cast<size_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t& p = out->argb[static_cast<size_t>(y * width + x)];
      // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted by 5. A set bit clears
      // the pixel entirely, a clear bit makes it opaque.
      bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
      p = transparent ? 0 : (p | 0xFF000000);
    }
  }
  return true;
}

std::mutex& IconLock() {
  static auto* lock = new std::mutex;
  return *lock;
}

// Owns the pictures. The key is the picture's own address, which is also the handle's value.
std::map<uintptr_t, std::unique_ptr<IconImage>>& Icons() {
  static auto* icons = new std::map<uintptr_t, std::unique_ptr<IconImage>>;
  return *icons;
}

// Maps the key built in Load to a handle, so repeated loads share one picture.
std::map<std::string, HICON>& Loaded() {
  static auto* loaded = new std::map<std::string, HICON>;
  return *loaded;
}

// The caller holds IconLock. The address is read before the move, because `image` is null after
// it.
HICON Keep(std::unique_ptr<IconImage> image) {
  auto key = reinterpret_cast<uintptr_t>(image.get());
  Icons()[key] = std::move(image);
  return reinterpret_cast<HICON>(key);
}

// The standard pictures, drawn at 16 x 16 and shown doubled.
const char* StandardArt(uintptr_t id, bool cursor) {
  if (cursor) {
    // Every cursor id except 32513 gets the second picture, whose hotspot is its top left corner.
    return id == 32513 ? "LUMOCURSOR 16 16 4 8\n"
                         "..KKK.KKK.......\n....K.K.........\n.....K..........\n"
                         ".....K..........\n.....K..........\n.....K..........\n"
                         ".....K..........\n.....K..........\n.....K..........\n"
                         ".....K..........\n.....K..........\n.....K..........\n"
                         ".....K..........\n....K.K.........\n..KKK.KKK.......\n"
                         "................\n"
                       : "LUMOCURSOR 16 16 0 0\n"
                         "K...............\nKK..............\nKWK.............\n"
                         "KWWK............\nKWWWK...........\nKWWWWK..........\n"
                         "KWWWWWK.........\nKWWWWWWK........\nKWWWWWWWK.......\n"
                         "KWWWWWKKKK......\nKWWKWWK.........\nKWK.KWWK........\n"
                         "KK..KWWK........\nK....KWWK.......\n.....KWWK.......\n"
                         "......KK........\n";
  }
  switch (id) {
    case 32513:
      return "LUMOICON 16 16\n"
             ".....RRRRRR.....\n...RRRRRRRRRR...\n..RRRRRRRRRRRR..\n.RRRWRRRRRRWRRR.\n"
             ".RRWWWRRRRWWWRR.\nRRRRWWWRRWWWRRRR\nRRRRRWWWWWWRRRRR\nRRRRRRWWWWRRRRRR\n"
             "RRRRRRWWWWRRRRRR\nRRRRRWWWWWWRRRRR\nRRRRWWWRRWWWRRRR\n.RRWWWRRRRWWWRR.\n"
             ".RRRWRRRRRRWRRR.\n..RRRRRRRRRRRR..\n...RRRRRRRRRR...\n.....RRRRRR.....\n";
    case 32514:
      return "LUMOICON 16 16\n"
             ".....KKKKKK.....\n...KKWWWWWWKK...\n..KWWWWWWWWWWK..\n.KWWWWBBBBWWWWK.\n"
             ".KWWWBBWWBBWWWK.\nKWWWWWWWWBBWWWWK\nKWWWWWWWBBWWWWWK\nKWWWWWWBBWWWWWWK\n"
             "KWWWWWWBBWWWWWWK\nKWWWWWWWWWWWWWWK\nKWWWWWWBBWWWWWWK\n.KWWWWWBBWWWWWK.\n"
             ".KWWWWWWWWWWWWK.\n..KKWWWWWWWWKK..\n....KKWWWWKK....\n......KKKK......\n";
    case 32515:
      return "LUMOICON 16 16\n"
             ".......KK.......\n......KYYK......\n......KYYK......\n.....KYYYYK.....\n"
             ".....KYKKYK.....\n....KYYKKYYK....\n....KYYKKYYK....\n...KYYYKKYYYK...\n"
             "...KYYYKKYYYK...\n..KYYYYKKYYYYK..\n..KYYYYYYYYYYK..\n.KYYYYYKKYYYYYK.\n"
             ".KYYYYYKKYYYYYK.\nKYYYYYYYYYYYYYYK\nKKKKKKKKKKKKKKKK\n................\n";
    case 32516:
      return "LUMOICON 16 16\n"
             ".....BBBBBB.....\n...BBBBBBBBBB...\n..BBBBBWWBBBBB..\n.BBBBBBWWBBBBBB.\n"
             ".BBBBBBBBBBBBBB.\nBBBBBBWWWBBBBBBB\nBBBBBBBWWBBBBBBB\nBBBBBBBWWBBBBBBB\n"
             "BBBBBBBWWBBBBBBB\nBBBBBBBWWBBBBBBB\nBBBBBBBWWBBBBBBB\n.BBBBBWWWWBBBBB.\n"
             ".BBBBBBBBBBBBBB.\n..BBBBBBBBBBBB..\n...BBBBBBBBBB...\n.....BBBBBB.....\n";
    // Unknown ids get this picture, so the function never returns null.
    default:
      return "LUMOICON 16 16\n"
             "KKKKKKKKKKKKKKKK\nKbbbbbbbbbbbbbbK\nKKKKKKKKKKKKKKKK\nKWWWWWWWWWWWWWWK\n"
             "KWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\n"
             "KWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\n"
             "KWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\nKWWWWWWWWWWWWWWK\nKKKKKKKKKKKKKKKK\n";
  }
}

// Repeats each pixel as a 2 x 2 block: (5, 3) in the result reads (2, 1). The hotspot is doubled
// too, so (4, 8) becomes (8, 16) and stays on the same spot of the picture.
std::unique_ptr<IconImage> Doubled(const IconImage& small) {
  auto big = std::make_unique<IconImage>();
  big->width = small.width * 2;
  big->height = small.height * 2;
  big->hotspot = POINT{small.hotspot.x * 2, small.hotspot.y * 2};
  big->argb.resize(static_cast<size_t>(big->width) * static_cast<size_t>(big->height));
  for (int y = 0; y < big->height; ++y) {
    for (int x = 0; x < big->width; ++x) {
      big->argb[static_cast<size_t>(y * big->width + x)] =
          small.argb[static_cast<size_t>((y / 2) * small.width + x / 2)];
    }
  }
  return big;
}

HICON Load(HINSTANCE instance, LPCSTR name, bool cursor) {
  if (!name) return nullptr;
  // The key joins instance, kind and name, as in "0i#32514". The letter keeps an icon and a cursor
  // with the same id apart.
  std::string key = std::to_string(reinterpret_cast<uintptr_t>(instance)) + (cursor ? "c" : "i") +
                    (IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<uintptr_t>(name))
                                          : std::string(name));
  {
    // Held only for the lookup, so resource access and decoding do not block other threads.
    // Failures are not cached and are tried again on the next call.
    std::lock_guard<std::mutex> lock(IconLock());
    auto found = Loaded().find(key);
    if (found != Loaded().end()) return found->second;
  }
  auto image = std::make_unique<IconImage>();
  if (!instance) {
    // Without an instance only numeric ids are known.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const char* art = StandardArt(reinterpret_cast<uintptr_t>(name), cursor);
    IconImage small;
    if (!ParseIconResource(reinterpret_cast<const uint8_t*>(art), strlen(art), cursor, &small)) {
      return nullptr;
    }
    image = Doubled(small);
  } else {
    WORD groupType = cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON;
    WORD singleType = cursor ? RT_CURSOR : RT_ICON;
    HRSRC found = FindResourceA(instance, name, MAKEINTRESOURCEA(groupType));
    // The group type is tried first and the single-picture type second. Either way the bytes must
    // be in a form ParseIconResource accepts.
    if (!found) found = FindResourceA(instance, name, MAKEINTRESOURCEA(singleType));
    if (!found) return nullptr;
    auto* data = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
    DWORD size = SizeofResource(instance, found);
    if (!data || !ParseIconResource(data, size, cursor, image.get())) return nullptr;
  }
  // Two threads may both have missed the cache and decoded the same picture. Both pictures are
  // then kept and both handles stay valid; later loads get the one stored last.
  std::lock_guard<std::mutex> lock(IconLock());
  HICON icon = Keep(std::move(image));
  Loaded()[key] = icon;
  return icon;
}

}  // namespace

bool ParseIconResource(const uint8_t* data, size_t size, bool cursor, IconImage* out) {
  if (!data || !out) return false;
  // Text is tried first and is recognised by its prefix. Bytes that begin like text but fail to
  // parse are refused by the next check, since their first word is not 0.
  if (ParseText(reinterpret_cast<const char*>(data), size, out)) return true;
  // The directory starts with a zero word, a type (1 for icons, 2 for cursors) and the entry
  // count.
  if (size < 6 || Word(data) != 0 || (Word(data + 2) != 1 && Word(data + 2) != 2)) return false;
  size_t count = Word(data + 4);
  // Six bytes of header and 16 per entry must fit, so two entries need 38 bytes.
  if (count == 0 || 6 + count * 16 > size) return false;
  // The 32 x 32 picture when there is one, else the first.
  size_t chosen = 0;
  for (size_t i = 0; i < count; ++i) {
    // An entry's first byte is its width; the height is not looked at. With several matches the
    // last one wins.
    if (data[6 + i * 16] == 32) chosen = i;
  }
  const uint8_t* entry = data + 6 + chosen * 16;
  uint32_t length = Dword(entry + 8);
  uint32_t offset = Dword(entry + 12);
  // The order matters: once offset is below size, the subtraction cannot wrap, and no sum of
  // offset and length can overflow.
  if (offset >= size || length > size - offset) return false;
  const uint8_t* image = data + offset;
  // The PNG signature decides the decoder; anything else is treated as a DIB.
  bool ok = (length >= 8 && memcmp(image, "\x89PNG", 4) == 0) ? DecodePng(image, length, out)
                                                              : DecodeDib(image, length, out);
  // Only type 2 entries keep the hotspot in these two words. In an icon entry they hold planes and
  // bit depth, so the hotspot stays (0, 0).
  if (ok && cursor && Word(data + 2) == 2) {
    out->hotspot = POINT{Word(entry + 4), Word(entry + 6)};
  }
  return ok;
}

// The lock covers just the search. Null and unknown handles simply miss the map and give null.
const IconImage* IconImageOf(HICON icon) {
  std::lock_guard<std::mutex> lock(IconLock());
  auto found = Icons().find(reinterpret_cast<uintptr_t>(icon));
  return found == Icons().end() ? nullptr : found->second.get();
}

void DrawIconImage(DeviceContext& dc, const IconImage& icon, int x, int y, int w, int h,
                   bool disabled) {
  if (!disabled) {
    BlendPixels(dc, x, y, w, h, icon.argb.data(), icon.width, icon.height);
    return;
  }
  // Greyed: the shape embossed in highlight and shadow.
  std::vector<uint32_t> light(icon.argb.size());
  std::vector<uint32_t> dark(icon.argb.size());
  for (size_t i = 0; i < icon.argb.size(); ++i) {
    uint32_t p = icon.argb[i];
    // Weighted brightness from 0 to 255: pure red gives 76 and yellow 226.
    uint32_t lum = ((p >> 16 & 0xFF) * 30 + (p >> 8 & 0xFF) * 59 + (p & 0xFF) * 11) / 100;
    // Only pixels that are at least half opaque and fairly dark form the shape, so yellow or light
    // grey (192) areas drop out.
    bool solid = (p >> 24) >= 128 && lum < 192;
    light[i] = solid ? 0xFFFFFFFF : 0;
    dark[i] = solid ? 0xFF808080 : 0;
  }
  // The highlight goes first, one pixel down and right. The shadow then covers most of it and
  // leaves a light edge; in the other order the highlight would hide the shadow.
  BlendPixels(dc, x + 1, y + 1, w, h, light.data(), icon.width, icon.height);
  BlendPixels(dc, x, y, w, h, dark.data(), icon.width, icon.height);
}

}  // namespace lumo::ui

using namespace lumo::ui;

HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return Load(instance, name, false); }

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return Load(instance, name, true); }

// Frees nothing, because Load gives the same handle to every caller that asks for the same name.
// The result only says whether the handle is known.
BOOL DestroyIcon(HICON icon) { return IconImageOf(icon) ? TRUE : FALSE; }

BOOL DestroyCursor(HCURSOR cursor) { return IconImageOf(cursor) ? TRUE : FALSE; }

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT) {
  // Looked up before the GDI lock is taken, so IconLock is already released and the two are not
  // nested here.
  const IconImage* image = IconImageOf(icon);
  if (!image) return FALSE;
  GdiGuard guard(GdiLock());
  auto c = FindDc(dc);
  if (!c) return FALSE;
  // A width or height of zero or less stands for the picture's own size.
  DrawIconImage(*c, *image, x, y, width > 0 ? width : image->width,
                height > 0 ? height : image->height, false);
  return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  // Passing zero sizes draws at natural size, which is 32 x 32 for the standard pictures.
  return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}
