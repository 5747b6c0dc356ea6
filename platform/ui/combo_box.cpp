// Drop-down lists: a field showing the selection and a pop-up list to choose from.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// Taken from the right end of the field, inside its sunken edge.
constexpr int kButtonWidth = 16;
// Row limit used when the creation height left no room for a list.
constexpr int kVisibleItems = 8;

// The data value belongs to the caller; it is stored and handed back without being interpreted.
struct Item {
  std::string text;
  LPARAM data = 0;
};

// Shared by both window procedures below: the field owns it and the pop-up reaches it through the
// field's handle. An index of -1 means no item.
struct ComboState {
  std::vector<Item> items;
  int selection = -1;
  int highlight = -1;  // while the list is open
  // Non-null is the test for "open" throughout.
  HWND list = nullptr;
  int list_height = 0;  // the height asked at creation minus the field's
};

// The pop-up's own record only points back to its field. It is null until OpenList fills it in, so
// messages that arrive during creation go to the default procedure.
struct ListState {
  HWND combo = nullptr;
};

int ItemHeight(HWND combo) {
  // LookOf takes the window lock, so it has to run before the GDI lock is taken.
  LOGFONTA font = LookOf(combo).font;
  GdiGuard guard(GdiLock());
  return FontMetrics(font).tmHeight + 2;
}

int FieldHeight(HWND combo) {
  LOGFONTA font = LookOf(combo).font;
  GdiGuard guard(GdiLock());
  // The sunken edge uses 4 of the 8 extra pixels and the margin inside it 2, which leaves the text
  // the same height plus 2 as a list row.
  return FontMetrics(font).tmHeight + 8;
}

// The window is the field; the height it was created with is the field and its open list.
void FitField(HWND combo, ComboState& state, int createdHeight) {
  int field = FieldHeight(combo);
  // A negative height means "keep the list height already known". With a 21-pixel field, a
  // creation height of 200 leaves 179 for the list.
  if (createdHeight >= 0) state.list_height = std::max(0, createdHeight - field);
  RECT r;
  GetClientRect(combo, &r);
  SetWindowPos(combo, nullptr, 0, 0, r.right, field, SWP_NOMOVE | SWP_NOZORDER);
}

// Changes the selection on the user's behalf. The clamp makes the arrow keys stop at the ends:
// with five items, asking for 5 gives 4. Asking for the item already selected returns early, so
// the parent hears only of real changes.
void Select(HWND combo, ComboState& state, int index, bool notify) {
  index = std::clamp(index, 0, static_cast<int>(state.items.size()) - 1);
  if (state.items.empty() || index == state.selection) return;
  state.selection = index;
  InvalidateRect(combo, nullptr, FALSE);
  if (notify) NotifyParent(combo, CBN_SELCHANGE);
}

// Closes the pop-up, taking the highlighted row as the selection if `accept` is set. The parent
// gets CBN_SELCHANGE, if the selection changed, before CBN_CLOSEUP.
void CloseList(HWND combo, ComboState& state, bool accept) {
  if (!state.list) return;
  HWND list = state.list;
  // Cleared before the window goes, so a nested call caused by releasing the capture or destroying
  // the list returns at the first test.
  state.list = nullptr;
  if (GetCapture() == list) ReleaseCapture();
  DestroyWindow(list);
  if (accept && state.highlight >= 0) Select(combo, state, state.highlight, true);
  InvalidateRect(combo, nullptr, FALSE);
  NotifyParent(combo, CBN_CLOSEUP);
}

void OpenList(HWND combo, ComboState& state) {
  if (state.list) return;
  // Sent before anything is measured, so items the parent adds in its handler are counted in the
  // height below.
  NotifyParent(combo, CBN_DROPDOWN);
  RECT r;
  GetWindowRect(combo, &r);
  int item = ItemHeight(combo);
  // The 2 is the pop-up's border, one pixel above and one below. With 179 pixels and 15-pixel
  // rows, (179 - 2) / 15 gives 11 rows; three items then need 3 * 15 + 2 = 47 pixels. An empty
  // list still gets one blank row.
  int fits = std::max(1, state.list_height > 0 ? (state.list_height - 2) / item : kVisibleItems);
  int count = std::clamp(static_cast<int>(state.items.size()), 1, fits);
  int height = count * item + 2;
  // Starting on the selection means that accepting without moving changes nothing.
  state.highlight = state.selection;
  state.list =
      CreateWindowExA(WS_EX_TOOLWINDOW, kDropListClass, "", WS_POPUP | WS_BORDER, r.left, r.bottom,
                      r.right - r.left, height, combo, nullptr, nullptr, nullptr);
  if (!state.list) return;
  ControlState<ListState>(state.list)->combo = combo;
  // Shown without activation, so the keyboard stays with the field, whose procedure moves the
  // highlight.
  ShowWindow(state.list, SW_SHOWNA);
  // With the capture, presses outside the list reach it too, and that is how it learns to close.
  SetCapture(state.list);
  InvalidateRect(combo, nullptr, FALSE);
}

// Paints the whole field in layers, back to front. The look is read before the GDI lock is taken,
// and the guard is declared after `paint`, so the lock is released before EndPaint runs.
void PaintField(HWND combo, const ComboState& state) {
  ControlLook look = LookOf(combo);
  ControlPaint paint(combo);
  if (!paint.dc()) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  RECT r = look.client;
  FillPixels(dc, look.client, SystemPixel(COLOR_BTNFACE));
  RECT inner = r;
  SunkenEdge(dc, inner);
  FillPixels(dc, inner, SystemPixel(look.enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT button{inner.right - kButtonWidth, inner.top, inner.right, inner.bottom};
  FillPixels(dc, button, SystemPixel(COLOR_BTNFACE));
  RECT edge = button;
  // While the list is open the button is a flat ring, as if held down.
  if (state.list) {
    Ring(dc, edge, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
  } else {
    RaisedEdge(dc, edge);
  }
  // Centred in the full button rather than the shrunken edge, so it stays put when the button
  // changes state.
  DownArrow(dc, button, SystemPixel(look.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  RECT field{inner.left + 1, inner.top + 1, button.left - 1, inner.bottom - 1};
  // The open list shows the highlight itself, so the field drops its own.
  bool highlighted = look.focused && !state.list;
  if (highlighted) FillPixels(dc, field, SystemPixel(COLOR_HIGHLIGHT));
  if (state.selection >= 0 && state.selection < static_cast<int>(state.items.size())) {
    dc.back_mode = TRANSPARENT;
    RECT text{field.left + 2, field.top, field.right, field.bottom};
    int colour =
        !look.enabled ? COLOR_GRAYTEXT : (highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    LayoutText(dc, look.font, state.items[static_cast<size_t>(state.selection)].text, &text,
               DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX, GetSysColor(colour));
  }
  // Comes last because it inverts whatever is already drawn there.
  if (highlighted) FocusRectangle(dc, field);
}

// Searches from the item after the selection and wraps round to end on the selection itself, so
// repeating a letter steps through its matches. With four items and selection 2 the order is 3, 0,
// 1, 2. An empty list skips the loop, and with it the division by zero.
int FindByInitial(const ComboState& state, int ch) {
  int n = static_cast<int>(state.items.size());
  for (int step = 1; step <= n; ++step) {
    int i = (state.selection + step + n) % n;
    const std::string& t = state.items[static_cast<size_t>(i)].text;
    if (!t.empty() && std::tolower(static_cast<unsigned char>(t[0])) == std::tolower(ch)) return i;
  }
  return -1;
}

// Serves both the text and the length message: a zero buffer asks for the length alone. The length
// leaves out the terminator, so the caller's buffer needs one byte more. A negative index arrives
// as a huge unsigned value and fails the range test.
LRESULT CopyItem(const ComboState& state, WPARAM index, LPARAM buffer) {
  if (index >= state.items.size()) return CB_ERR;
  const std::string& t = state.items[index].text;
  if (buffer) memcpy(reinterpret_cast<char*>(buffer), t.c_str(), t.size() + 1);
  return static_cast<LRESULT>(t.size());
}

}  // namespace

LRESULT ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam) {
  // Held by shared pointer, so the record outlives the window if a parent destroys it while
  // handling a notification.
  auto state = ControlState<ComboState>(combo);
  if (!state) return 0;
  DWORD style = static_cast<DWORD>(GetWindowLongPtrA(combo, GWL_STYLE));
  // Taken on entry; cases that add or remove items must not rely on it afterwards.
  int count = static_cast<int>(state->items.size());
  switch (message) {
    case WM_GETDLGCODE:
      // While the list is open every key is claimed, so Enter and Escape act on the list instead
      // of the dialog's buttons.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (state->list ? DLGC_WANTALLKEYS : 0);
    case WM_CREATE:
      FitField(combo, *state, reinterpret_cast<const CREATESTRUCTA*>(lParam)->cy);
      return 0;
    case WM_SETFONT:
      // The default stores the font first, because FitField measures with the font the window
      // holds.
      DefWindowProcA(combo, message, wParam, lParam);
      FitField(combo, *state, -1);
      return 0;
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      Item item{text ? text : "", 0};
      size_t at = state->items.size();
      if (message == CB_INSERTSTRING) {
        // Cut to 32 bits and read as signed, so -1 is recognised however the caller widened it. A
        // negative index appends, even in a sorted list.
        auto index = static_cast<int>(static_cast<int32_t>(wParam));
        if (index > count) return CB_ERR;
        if (index >= 0) at = static_cast<size_t>(index);
      } else if (style & CBS_SORT) {
        at = 0;
        while (at < state->items.size() &&
               strcasecmp(state->items[at].text.c_str(), item.text.c_str()) <= 0) {
          ++at;
        }
      }
      state->items.insert(state->items.begin() + static_cast<ptrdiff_t>(at), item);
      // Keeps the same item selected: with selection 2, an insertion at 1 moves it to 3.
      if (state->selection >= static_cast<int>(at)) ++state->selection;
      return static_cast<LRESULT>(at);
    }
    case CB_DELETESTRING: {
      if (wParam >= state->items.size()) return CB_ERR;
      state->items.erase(state->items.begin() + static_cast<ptrdiff_t>(wParam));
      // Deleting the selected item leaves none selected, while deleting an earlier one shifts the
      // index down: selection 3 becomes 2 when item 1 goes.
      if (state->selection == static_cast<int>(wParam)) state->selection = -1;
      if (state->selection > static_cast<int>(wParam)) --state->selection;
      InvalidateRect(combo, nullptr, FALSE);
      return static_cast<LRESULT>(state->items.size());
    }
    case CB_RESETCONTENT:
      state->items.clear();
      state->selection = -1;
      InvalidateRect(combo, nullptr, FALSE);
      return 0;
    case CB_GETCOUNT:
      return count;
    case CB_GETCURSEL:
      return state->selection;
    case CB_SETCURSEL: {
      auto index = static_cast<int>(static_cast<int32_t>(wParam));
      InvalidateRect(combo, nullptr, FALSE);
      // An index of -1 is the way to clear the selection, and it returns CB_ERR too. Selecting by
      // message sends the parent no notification.
      if (index < 0 || index >= count) {
        state->selection = -1;
        return CB_ERR;
      }
      state->selection = index;
      return index;
    }
    case CB_GETLBTEXT:
      return CopyItem(*state, wParam, lParam);
    case CB_GETLBTEXTLEN:
      return CopyItem(*state, wParam, 0);
    case CB_GETITEMDATA:
      return wParam < state->items.size() ? state->items[wParam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (wParam >= state->items.size()) return CB_ERR;
      state->items[wParam].data = lParam;
      return 0;
    case CB_FINDSTRINGEXACT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      if (!text || count == 0) return CB_ERR;
      auto start = static_cast<int>(static_cast<int32_t>(wParam));
      for (int step = 1; step <= count; ++step) {
        // The search begins after `start` and wraps; any negative start begins at item 0. With
        // four items and start 3, the first one tried is 4 % 4 = 0.
        int i = ((start < 0 ? -1 : start) + step) % count;
        if (strcasecmp(state->items[static_cast<size_t>(i)].text.c_str(), text) == 0) return i;
      }
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) {
        OpenList(combo, *state);
      } else {
        CloseList(combo, *state, false);
      }
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return state->list ? TRUE : FALSE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Focus comes first, since the field handles the open list's keys and closes the list when
      // it loses focus.
      SetFocus(combo);
      if (state->list) {
        CloseList(combo, *state, false);
      } else {
        OpenList(combo, *state);
      }
      return 0;
    case WM_KEYDOWN:
      if (state->list) {
        if (wParam == VK_UP || wParam == VK_DOWN) {
          int step = wParam == VK_UP ? -1 : 1;
          // The arrows move only the highlight; the selection waits for Enter or F4. The inner max
          // keeps the clamp's bounds in order when there are no items.
          state->highlight = std::clamp(state->highlight + step, 0, std::max(count - 1, 0));
          InvalidateRect(state->list, nullptr, FALSE);
        } else if (wParam == VK_RETURN || wParam == VK_F4) {
          CloseList(combo, *state, true);
        } else if (wParam == VK_ESCAPE) {
          CloseList(combo, *state, false);
        }
        return 0;
      }
      switch (wParam) {
        case VK_UP:
        case VK_LEFT:
          Select(combo, *state, state->selection < 0 ? 0 : state->selection - 1, true);
          break;
        case VK_DOWN:
        case VK_RIGHT:
          Select(combo, *state, state->selection + 1, true);
          break;
        case VK_HOME:
          Select(combo, *state, 0, true);
          break;
        case VK_END:
          Select(combo, *state, count - 1, true);
          break;
        case VK_F4:
          OpenList(combo, *state);
          break;
        default:
          break;
      }
      return 0;
    case WM_SYSKEYDOWN:
      // Alt with an up or down arrow toggles the list, and closing it this way accepts the
      // highlighted row.
      if (wParam == VK_DOWN || wParam == VK_UP) {
        if (state->list) {
          CloseList(combo, *state, true);
        } else {
          OpenList(combo, *state);
        }
        return 0;
      }
      return DefWindowProcA(combo, message, wParam, lParam);
    case WM_CHAR: {
      int found = FindByInitial(*state, static_cast<int>(wParam));
      if (found >= 0) Select(combo, *state, found, true);
      return 0;
    }
    case WM_KILLFOCUS:
      // Losing the focus cancels the choice. CloseList does nothing if the list is closed, so the
      // field is repainted separately to drop its highlight.
      CloseList(combo, *state, false);
      InvalidateRect(combo, nullptr, FALSE);
      return 0;
    case WM_SETFOCUS:
    case WM_ENABLE:
      InvalidateRect(combo, nullptr, FALSE);
      return 0;
    case WM_DESTROY:
      CloseList(combo, *state, false);
      return 0;
    case WM_PAINT:
      PaintField(combo, *state);
      return 0;
    case WM_ERASEBKGND:
      // PaintField covers the whole client area, so erasing first would only add flicker.
      return 1;
    default:
      return DefWindowProcA(combo, message, wParam, lParam);
  }
}

// The pop-up draws the rows and follows the mouse, but the items and highlight live in the field's
// record. Holding both records here keeps them valid after CloseList destroys this very window.
LRESULT DropListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam) {
  auto own = ControlState<ListState>(list);
  HWND combo = own ? own->combo : nullptr;
  auto state = combo ? ControlState<ComboState>(combo) : nullptr;
  if (!state) return DefWindowProcA(list, message, wParam, lParam);
  int height = ItemHeight(combo);
  // Gives the row under a packed mouse position, -1 for blank space below the last item and -2 for
  // outside the list. With 15-pixel rows, y = 31 is row 2.
  auto itemAt = [&](LPARAM position) {
    RECT client;
    GetClientRect(list, &client);
    POINT p{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    if (!PtInRect(&client, p)) return -2;  // outside
    int i = p.y / height;
    return i < static_cast<int>(state->items.size()) ? i : -1;
  };
  switch (message) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the dialog keeps the activation and the field the focus
    case WM_MOUSEMOVE: {
      int i = itemAt(lParam);
      if (i >= 0 && i != state->highlight) {
        state->highlight = i;
        InvalidateRect(list, nullptr, FALSE);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (itemAt(lParam) == -2) CloseList(combo, *state, false);  // a press outside the list
      return 0;
    case WM_LBUTTONUP: {
      int i = itemAt(lParam);
      // The release of the click that opened the list lands on the field, outside the list, so the
      // list stays open. Dragging on to a row and releasing there picks it.
      if (i >= 0) {
        state->highlight = i;
        CloseList(combo, *state, true);
      }
      return 0;
    }
    case WM_PAINT: {
      ControlLook look = LookOf(combo);
      RECT client = LookOf(list).client;  // before the GDI lock: the window lock comes first
      ControlPaint paint(list);
      if (!paint.dc()) return 0;
      GdiGuard guard(GdiLock());
      DeviceContext& dc = *paint.dc();
      FillPixels(dc, client, SystemPixel(COLOR_WINDOW));
      dc.back_mode = TRANSPARENT;
      for (size_t i = 0; i < state->items.size(); ++i) {
        RECT row{0, static_cast<LONG>(i) * height, client.right, static_cast<LONG>(i + 1) * height};
        bool lit = static_cast<int>(i) == state->highlight;
        if (lit) FillPixels(dc, row, SystemPixel(COLOR_HIGHLIGHT));
        // Indented only after the fill, so the highlight band spans the full width.
        row.left += 2;
        LayoutText(dc, look.font, state->items[i].text, &row,
                   DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX,
                   GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      }
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      return DefWindowProcA(list, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
