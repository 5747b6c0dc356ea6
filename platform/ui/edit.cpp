// Edit fields: single-line ones the user types into, and read-only multi-line ones.
#include <algorithm>
#include <cstring>

#include "platform/ui/ansi_text.h"
#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// Positions are byte offsets into the Shift-JIS text, not character counts. The caret may lie
// before the anchor, and equal values mean no selection. The text itself is kept by the window, so
// code that uses the offsets clamps them to its current length.
struct EditState {
  size_t anchor = 0;  // selection from anchor to caret
  size_t caret = 0;
  size_t limit = 30000;
  int scroll = 0;  // pixels scrolled to the left, single-line
};

std::string TextOf(HWND edit) {
  int n = GetWindowTextLengthA(edit);
  // One byte more than the text, for the terminator that GetWindowTextA writes; the resize below
  // drops it.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  GetWindowTextA(edit, s.data(), n + 1);
  s.resize(static_cast<size_t>(n));
  return s;
}

// Stores the text without EN_CHANGE's caller going through WM_SETTEXT again.
void StoreText(HWND edit, const std::string& text) {
  // Going past EditProc keeps the caret and scroll, which its WM_SETTEXT case would reset.
  DefWindowProcA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Moves an index off the second byte of a Shift-JIS character.
size_t CharStart(const std::string& s, size_t index) {
  // The walk has to begin at the start of the text, because a second byte can have the value of a
  // lead byte and cannot be told apart by itself. In a text that opens with a two-byte character,
  // index 1 gives 0 and index 2 stays 2.
  size_t i = 0;
  while (i < index && i < s.size()) {
    size_t step = IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1;
    if (i + step > index) break;
    i += step;
  }
  // A lone lead byte at the end can carry i one past the size.
  return std::min(i, s.size());
}

size_t NextChar(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  return std::min(s.size(), i + (IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1));
}

// i - 1 may be the second byte of a character, which CharStart moves back to the first.
size_t PreviousChar(const std::string& s, size_t i) { return i == 0 ? 0 : CharStart(s, i - 1); }

// "\r\r\n" is the soft line break a multi-line field keeps where it wrapped: one break on screen.
std::string ShownLines(std::string text) {
  for (size_t at; (at = text.find("\r\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

bool IsReadOnly(HWND edit) { return (GetWindowLongPtrA(edit, GWL_STYLE) & ES_READONLY) != 0; }

// The shared path for typing, deleting and EM_REPLACESEL. It does not look at ES_READONLY; WM_CHAR
// and VK_DELETE test that before they call it.
void ReplaceSelection(HWND edit, EditState& state, const std::string& with) {
  std::string text = TextOf(edit);
  size_t from = std::min({state.anchor, state.caret, text.size()});
  size_t to = std::min(std::max(state.anchor, state.caret), text.size());
  std::string inserted = with;
  // Room is what the limit leaves once the selection is gone: with limit 10, 9 bytes of text and 3
  // selected, 6 stay and 4 fit. The comparison keeps the unsigned subtraction from wrapping when
  // the rest already exceeds the limit.
  size_t room =
      state.limit > text.size() - (to - from) ? state.limit - (text.size() - (to - from)) : 0;
  // Cuts at a character boundary, so no half of a two-byte character is stored.
  if (inserted.size() > room) inserted = inserted.substr(0, CharStart(inserted, room));
  text.replace(from, to - from, inserted);
  state.caret = state.anchor = from + inserted.size();
  StoreText(edit, text);
  InvalidateRect(edit, nullptr, FALSE);
  // Sent after the text is stored, so a parent that reads the field sees the new text.
  NotifyParent(edit, EN_CHANGE);
}

int TextWidth(const LOGFONTA& font, std::string_view s, size_t n) {
  GdiGuard guard(GdiLock());
  return MeasureText(font, s.substr(0, n), false).cx;
}

// Draws in layers: background, whole text, selected part again in highlight colours, then caret. A
// multi-line field gets only the first two.
void Paint(HWND edit) {
  ControlLook look = LookOf(edit);
  auto state = ControlState<EditState>(edit);
  bool multiline = (look.style & ES_MULTILINE) != 0;
  bool readOnly = (look.style & ES_READONLY) != 0;
  size_t from = std::min(state->anchor, state->caret);
  size_t to = std::max(state->anchor, state->caret);
  from = std::min(from, look.text.size());
  to = std::min(to, look.text.size());
  if (!multiline) {
    int caretX = TextWidth(look.font, look.text, state->caret);
    int room = std::max(1, static_cast<int>(look.client.right) - 4);
    // Scrolls just far enough to show the caret: with room 100, a caret at 150 sets scroll to 50.
    // If it then moves to 30, the next line sets scroll to 30.
    if (caretX - state->scroll > room) state->scroll = caretX - room;
    if (caretX < state->scroll) state->scroll = caretX;
  }
  int fromX = multiline ? 0 : TextWidth(look.font, look.text, from);
  int toX = multiline ? 0 : TextWidth(look.font, look.text, to);
  int caretX = multiline ? 0 : TextWidth(look.font, look.text, state->caret);
  ControlPaint paint(edit);
  if (!paint.dc()) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  int background = (!look.enabled || readOnly) ? COLOR_BTNFACE : COLOR_WINDOW;
  FillPixels(dc, look.client, SystemPixel(background));
  dc.back_mode = TRANSPARENT;
  COLORREF colour = GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  if (multiline) {
    RECT r{look.client.left + 2, look.client.top + 1, look.client.right - 2, look.client.bottom};
    LayoutText(dc, look.font, ShownLines(std::string(look.text)), &r, DT_WORDBREAK | DT_NOPREFIX,
               colour);
    return;
  }
  int x = 1 - state->scroll;
  int y = 1;
  // The right edge lies far outside the field, so the rectangle does not cut a long line.
  RECT r{x, y, 100000, look.client.bottom};
  LayoutText(dc, look.font, look.text, &r, DT_SINGLELINE | DT_NOPREFIX, colour);
  if (look.focused && to > from) {
    RECT band{x + fromX, y, x + toX, look.client.bottom - 1};
    FillPixels(dc, band, SystemPixel(COLOR_HIGHLIGHT));
    RECT text = band;
    text.left = x;
    text.right = band.right;
    RECT clip = band;
    // The whole text is drawn again from the same left edge, so its glyphs land on the same
    // pixels, and the clip lets only the band show. Narrowing a copy leaves the real context's
    // clip as it was. The clip is in surface coordinates, hence the added origin.
    DeviceContext clipped = dc;
    clipped.clip.left = std::max(dc.clip.left, clip.left + dc.origin.x);
    clipped.clip.right = std::min(dc.clip.right, clip.right + dc.origin.x);
    LayoutText(clipped, look.font, look.text, &text, DT_SINGLELINE | DT_NOPREFIX,
               GetSysColor(COLOR_HIGHLIGHTTEXT));
  }
  if (look.focused) {
    TEXTMETRICA tm = FontMetrics(look.font);
    FillPixels(dc, RECT{x + caretX, y, x + caretX + 1, y + tm.tmHeight}, 0);
  }
}

}  // namespace

LRESULT EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<EditState>(edit);
  if (!state) return 0;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(edit, GWL_STYLE));
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // DLGC_WANTALLKEYS makes a dialog pass Enter to the field instead of pressing its default
      // button.
      if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      DefWindowProcA(edit, WM_SETTEXT, wParam, lParam);
      // The old offsets mean nothing in the new text.
      state->anchor = state->caret = 0;
      state->scroll = 0;
      InvalidateRect(edit, nullptr, FALSE);
      NotifyParent(edit, EN_CHANGE);
      return TRUE;
    }
    case EM_GETSEL: {
      DWORD from = static_cast<DWORD>(std::min(state->anchor, state->caret));
      DWORD to = static_cast<DWORD>(std::max(state->anchor, state->caret));
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
      // The result has 16 bits for each end, so offsets above 65535 are whole only through the
      // pointers.
      return MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to));
    }
    case EM_SETSEL: {
      std::string text = TextOf(edit);
      // Narrowed to 32 bits first, so that 0xFFFFFFFF reads as -1 in a 64-bit parameter too.
      auto from = static_cast<int64_t>(static_cast<int32_t>(wParam));
      auto to = static_cast<int64_t>(static_cast<int32_t>(lParam));
      if (from < 0) {
        state->anchor = state->caret = text.size();  // -1 start: no selection
      } else {
        // A negative end means the end of the text, so 0 and -1 select everything.
        if (to < 0 || static_cast<size_t>(to) > text.size()) to = static_cast<int64_t>(text.size());
        state->anchor = CharStart(text, std::min<size_t>(static_cast<size_t>(from), text.size()));
        state->caret = CharStart(text, static_cast<size_t>(to));
      }
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL: {
      const char* with = reinterpret_cast<const char*>(lParam);
      ReplaceSelection(edit, *state, with ? with : "");
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero lifts the limit to the largest value. Text already longer is not cut.
      state->limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_SETREADONLY:
      SetWindowLongPtrA(
          edit, GWL_STYLE,
          static_cast<LONG_PTR>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
      return TRUE;
    case EM_GETLINECOUNT: {
      std::string text = TextOf(edit);
      // A soft break "\r\r\n" holds one '\n' and counts once; empty text counts as one line.
      return 1 + std::count(text.begin(), text.end(), '\n');
    }
    case WM_CHAR: {
      if (IsReadOnly(edit)) return 0;
      // Only the low byte is used: one byte of ANSI text per message.
      auto ch = static_cast<unsigned char>(wParam);
      if (ch == VK_BACK) {
        if (state->anchor == state->caret) {
          // With nothing selected, Backspace first selects the previous character, whole even when
          // it has two bytes, and then deletes the selection.
          state->anchor = PreviousChar(TextOf(edit), state->caret);
        }
        ReplaceSelection(edit, *state, "");
      } else if (ch == '\r' && (style & ES_MULTILINE)) {
        // In a single-line field Enter matches no branch, being below 0x20, and is dropped.
        ReplaceSelection(edit, *state, "\r\n");
      } else if (ch >= 0x20 && ch != 0x7F) {
        if ((style & ES_NUMBER) && (ch < '0' || ch > '9')) return 0;
        ReplaceSelection(edit, *state, std::string(1, static_cast<char>(ch)));
      }
      return 0;
    }
    case WM_KEYDOWN: {
      std::string text = TextOf(edit);
      bool shift = GetKeyState(VK_SHIFT) < 0;
      size_t caret = std::min(state->caret, text.size());
      switch (wParam) {
        case VK_LEFT:
          caret = PreviousChar(text, caret);
          break;
        case VK_RIGHT:
          caret = NextChar(text, caret);
          break;
        case VK_HOME:
        case VK_UP:
          caret = 0;
          break;
        case VK_END:
        case VK_DOWN:
          caret = text.size();
          break;
        case VK_DELETE:
          if (IsReadOnly(edit)) return 0;
          // The mirror of Backspace: the caret moves on over the next character, which is then
          // deleted as the selection.
          if (state->anchor == state->caret) state->caret = NextChar(text, caret);
          ReplaceSelection(edit, *state, "");
          return 0;
        default:
          return 0;
      }
      state->caret = caret;
      // With Shift held the anchor stays, so the selection grows or shrinks: from 2, Shift+Right
      // leaves anchor 2 and caret 3.
      if (!shift) state->anchor = caret;
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetFocus(edit);
      std::string text = TextOf(edit);
      ControlLook look = LookOf(edit);
      // Undoes the offset that Paint draws the text at, 1 - scroll.
      int x = GET_X_LPARAM(lParam) - 1 + state->scroll;
      size_t i = 0;
      while (i < text.size()) {
        size_t next = NextChar(text, i);
        // The middle of a character decides the side: for one spanning pixels 10 to 18, x = 13
        // puts the caret before it and x = 14 after it.
        int mid = (TextWidth(look.font, text, i) + TextWidth(look.font, text, next)) / 2;
        if (mid > x) break;
        i = next;
      }
      state->anchor = state->caret = i;
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    }
    case WM_SETFOCUS:
      // Caret and highlight are drawn only with focus, so gaining or losing it needs a repaint.
      InvalidateRect(edit, nullptr, FALSE);
      NotifyParent(edit, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(edit, nullptr, FALSE);
      NotifyParent(edit, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(edit, nullptr, FALSE);
      return 0;
    case WM_PAINT:
      Paint(edit);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    default:
      return DefWindowProcA(edit, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
