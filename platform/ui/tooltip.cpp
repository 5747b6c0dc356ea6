// Tooltips: one tool per control; relayed mouse messages show the tool's text after a short
// hover and a press or leaving the tool hides it.
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/classic_look.h"
#include "platform/ui/control_support.h"
#include "platform/ui/controls.h"
#include "platform/ui/raster.h"
#include "platform/ui/system_classes.h"
#include "platform/ui/text_renderer.h"

namespace lumo::ui {
namespace {

// Keeps a list of tools for one tip window and shows the text of the tool under the pointer once a
// timer runs out. TooltipProc finds the tool for a relayed message with ToolAt, records it in
// hover and starts the timer; the timer message calls Show, which sizes and places the tip, and
// Paint draws it. Hide stops the timer and takes the tip off the screen. Since hover and shown are
// indexes into the tools vector, both are reset before a tool is erased.
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT kInitialDelay = 500;

// A tool is identified by window and id together, so two parents may use the same id. The
// rectangle is in client coordinates of window and is consulted only when flags lack TTF_IDISHWND.
struct Tool {
  HWND window;  // the parent the tool belongs to
  UINT_PTR id;  // the control itself with TTF_IDISHWND
  UINT flags;
  RECT rect;
  std::string text;
};

struct TooltipState {
  std::vector<Tool> tools;
  int hover = -1;  // the tool under the pointer
  // The tool whose text is on screen, or -1. It is separate from hover because a press clears it
  // while the pointer is still over the tool.
  int shown = -1;
  bool active = true;
  UINT delay = kInitialDelay;
};

int FindTool(const TooltipState& s, HWND window, UINT_PTR id) {
  for (size_t i = 0; i < s.tools.size(); ++i) {
    if (s.tools[i].window == window && s.tools[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

// The tool a relayed message's window and position fall on.
int ToolAt(const TooltipState& s, const MSG& msg) {
  // Tools are tried in the order they were added, so the first match wins where rectangles
  // overlap.
  for (size_t i = 0; i < s.tools.size(); ++i) {
    const Tool& t = s.tools[i];
    if (t.flags & TTF_IDISHWND) {
      HWND control = reinterpret_cast<HWND>(t.id);
      // IsChild makes a message for a window nested inside the control count as being on the tool.
      if (msg.hwnd == control || IsChild(control, msg.hwnd)) return static_cast<int>(i);
    } else if (msg.hwnd == t.window) {
      POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
      if (PtInRect(&t.rect, p)) return static_cast<int>(i);
    }
  }
  return -1;
}

void Hide(HWND tip, TooltipState& s) {
  // The timer is stopped even when nothing is shown, since a pending one would bring the tip up
  // after the pointer has left.
  KillTimer(tip, kShowTimer);
  if (s.shown >= 0) {
    s.shown = -1;
    ShowWindow(tip, SW_HIDE);
  }
}

void Show(HWND tip, TooltipState& s) {
  if (s.hover < 0 || !s.active) return;
  const Tool& t = s.tools[static_cast<size_t>(s.hover)];
  SetWindowTextA(tip, t.text.c_str());
  LOGFONTA font = LookOf(tip).font;
  SIZE size;
  {
    GdiGuard guard(GdiLock());
    size = MeasureText(font, t.text, false);
  }
  POINT p;
  GetCursorPos(&p);
  // The tip goes 20 pixels below the pointer, with 8 pixels added to the text's width and 4 to its
  // height: a text of 60 by 13 gives 68 by 17.
  SetWindowPos(tip, HWND_TOPMOST, p.x, p.y + 20, size.cx + 8, size.cy + 4, SWP_NOACTIVATE);
  s.shown = s.hover;
  ShowWindow(tip, SW_SHOWNA);
}

void Paint(HWND tip) {
  ControlLook look = LookOf(tip);
  ControlPaint paint(tip);
  if (!paint.dc()) return;
  GdiGuard guard(GdiLock());
  DeviceContext& dc = *paint.dc();
  FillPixels(dc, look.client, SystemPixel(COLOR_INFOBK));
  dc.back_mode = TRANSPARENT;
  RECT r{look.client.left + 3, look.client.top + 1, look.client.right, look.client.bottom};
  LayoutText(dc, look.font, look.text, &r, DT_SINGLELINE | DT_NOPREFIX,
             GetSysColor(COLOR_INFOTEXT));
}

}  // namespace

LRESULT TooltipProc(HWND tip, UINT message, WPARAM wParam, LPARAM lParam) {
  auto state = ControlState<TooltipState>(tip);
  if (!state) return 0;
  TooltipState& s = *state;
  switch (message) {
    case WM_CREATE:
      // WS_CAPTION contains the WS_BORDER bit, so the caption is cleared before the border is set;
      // the other order would lose the border.
      SetWindowLongPtrA(tip, GWL_STYLE,
                        (GetWindowLongPtrA(tip, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_CAPTION)) |
                            static_cast<LONG_PTR>(WS_POPUP | WS_BORDER));
      return 0;
    case TTM_ADDTOOLA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!info) return FALSE;
      Tool tool{info->hwnd, info->uId, info->uFlags, info->rect, ""};
      // A resource id or the all-ones pointer is not read as a string; the tool is then stored
      // with empty text.
      if (info->lpszText && !IS_INTRESOURCE(info->lpszText) &&
          info->lpszText != reinterpret_cast<LPSTR>(-1)) {
        tool.text = info->lpszText;
      }
      int existing = FindTool(s, info->hwnd, info->uId);
      if (existing >= 0) {
        s.tools[static_cast<size_t>(existing)] = tool;
      } else {
        s.tools.push_back(tool);
      }
      return TRUE;
    }
    case TTM_DELTOOLA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!info) return 0;
      int i = FindTool(s, info->hwnd, info->uId);
      if (i >= 0) {
        Hide(tip, s);
        s.hover = -1;
        s.tools.erase(s.tools.begin() + i);
      }
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      auto* info = reinterpret_cast<const TOOLINFOA*>(lParam);
      if (!info) return 0;
      int i = FindTool(s, info->hwnd, info->uId);
      if (i >= 0 && info->lpszText && !IS_INTRESOURCE(info->lpszText)) {
        s.tools[static_cast<size_t>(i)].text = info->lpszText;
      }
      return 0;
    }
    case TTM_GETTEXTA: {
      auto* info = reinterpret_cast<TOOLINFOA*>(lParam);
      if (!info || !info->lpszText) return 0;
      int i = FindTool(s, info->hwnd, info->uId);
      const std::string text = i >= 0 ? s.tools[static_cast<size_t>(i)].text : "";
      // strncpy fills all 80 bytes, so the caller's buffer must be at least that large. A text of
      // 80 characters or more is cut to 79.
      strncpy(info->lpszText, text.c_str(), 80);
      info->lpszText[79] = 0;
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(s.tools.size());
    case TTM_ACTIVATE:
      s.active = wParam != 0;
      if (!s.active) Hide(tip, s);
      return 0;
    case TTM_SETDELAYTIME:
      if (wParam == TTDT_INITIAL || wParam == TTDT_AUTOMATIC) {
        s.delay = LOWORD(static_cast<uintptr_t>(lParam));
        // A delay of -1 arrives as 65535, is negative when read as 16 bits and so restores the
        // default of 500 ms.
        if (static_cast<int16_t>(s.delay) < 0) s.delay = kInitialDelay;
      }
      return 0;
    case TTM_POP:
      Hide(tip, s);
      return 0;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case TTM_RELAYEVENT: {
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (!msg) return 0;
      int tool = ToolAt(s, *msg);
      if (msg->message == WM_MOUSEMOVE) {
        // Moves within the same tool change nothing, so the delay counts from entering the tool
        // and not from the last move.
        if (tool != s.hover) {
          Hide(tip, s);
          s.hover = tool;
          if (tool >= 0 && s.active) SetTimer(tip, kShowTimer, s.delay, nullptr);
        }
      } else {
        Hide(tip, s);  // any press hides the tip until the pointer moves to another tool
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kShowTimer) {
        KillTimer(tip, kShowTimer);
        Show(tip, s);
      }
      return 0;
    case WM_PAINT:
      Paint(tip);
      return 0;
    default:
      return DefWindowProcA(tip, message, wParam, lParam);
  }
}

}  // namespace lumo::ui
