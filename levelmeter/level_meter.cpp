/*
 * Runs the one level meter of the process, from sound buffers to a coloured bar and callbacks. The
 * listener's filled buffers arrive at a hidden proxy window, which posts each block's peak to
 * itself; that second message feeds the tracker, reports zone changes and invalidates the meter
 * window, which then paints. A separate timer measures how many blocks arrive a second. All of it
 * shares the static Meter, and destroying the current meter window also stops the listening and
 * removes the proxy, which EnsureProxy makes again on demand.
 */
#include "levelmeter/level_meter.h"

#include <algorithm>
#include <atomic>

#include "levelmeter/bar_layout.h"
#include "levelmeter/level_tracker.h"
#include "levelmeter/sound_listener.h"
#include "platform/base/resources.h"
#include "platform/ui/gdi.h"
#include "platform/ui/icons.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::levelmeter {
namespace {

constexpr char kMeterClass[] = "AUDIOGAUGE_32";
constexpr char kProxyClass[] = "AG32_MSG_RCV_PROXY";
constexpr char kProxyTitle[] = "AG32_mrProxy";
// The same number as kMeterNothing, without a clash: this one goes to the proxy, that one to the
// meter window.
constexpr UINT kLevelBlockMessage = 0x401;  // to the proxy; wParam the block's peak
constexpr UINT kTickMilliseconds = 1000;
// Both bounds are still normal: 49 blocks in a tick report too few, 66 too many.
constexpr int kFewestBlocks = 50;
constexpr int kMostBlocks = 65;

// In the order of the bar from left to right; Paint indexes its edges, pens and brushes by it.
enum Colour { kGreen, kYellow, kRed, kColourCount };
constexpr COLORREF kColours[kColourCount] = {RGB(0, 255, 0), RGB(255, 255, 0), RGB(255, 0, 0)};

struct Meter {
  LevelTracker tracker;
  SoundListener listener;

  HWND callbackWindow = nullptr;
  // Serves two receivers: zone changes go to callbackWindow, the pace of blocks to parent. 0 turns
  // both off.
  UINT callbackMessage = 0;
  LevelMeterCallback procedure = nullptr;
  uint32_t user = 0;

  HWND parent = nullptr;
  HWND meter = nullptr;
  HWND proxy = nullptr;

  // The tick may run in another thread than the proxy.
  std::atomic<int> blocksSinceTick{0};
  std::atomic<int> lastRate{0};
  // 0 while no ticks run.
  UINT_PTR tickTimer = 0;

  HBRUSH brushes[kColourCount] = {};
  HPEN pens[kColourCount] = {};

  bool meterClassRegistered = false;
  bool proxyClassRegistered = false;

  ~Meter();
};

Meter& TheMeter() {
  static Meter meter;
  return meter;
}

// Device errors are shown in boxes owned by `errorOwner`, or by the proxy when it is null.
bool StartMonitoring(Meter& m, HWND errorOwner) {
  if (m.listener.running()) return false;
  if (!EnsureProxy()) return false;
  return m.listener.Start(m.proxy, errorOwner != nullptr ? errorOwner : m.proxy);
}

// False means that nothing was running, which lets the meter window tell a real stop from an idle
// one.
bool StopMonitoring(Meter& m) {
  if (!m.listener.running()) return false;
  m.listener.Stop();
  return true;
}

// The procedure is called directly, inside the proxy's message handling, so a slow one holds up
// the next buffers. The window gets only the code, by post, without the level.
void Report(Meter& m, uint32_t event) {
  if (m.procedure != nullptr) {
    m.procedure(event, static_cast<uint32_t>(m.tracker.level()), m.user);
  }
  if (m.callbackMessage != 0 && m.callbackWindow != nullptr) {
    PostMessageA(m.callbackWindow, m.callbackMessage, event, 0);
  }
}

void OnLevelBlock(Meter& m, int peak) {
  ++m.blocksSinceTick;
  const uint32_t event = m.tracker.AddPeak(peak, m.listener.running());
  if (event != 0) Report(m, event);
  // Asks for erasing too: Paint draws only the bar and relies on the background for the rest.
  if (m.meter != nullptr) InvalidateRect(m.meter, nullptr, TRUE);
}

void OnBufferFilled(Meter& m, HWND proxy, WPARAM wParam, LPARAM lParam) {
  WAVEHDR* header = m.listener.ReturnedBuffer(wParam, lParam);
  if (header == nullptr) return;
  if (header->dwBytesRecorded != 0) {
    const int peak =
        PeakOfBlock(reinterpret_cast<const uint8_t*>(header->lpData), header->dwBytesRecorded);
    // Posted rather than handled here, so the buffer is back with the device before callbacks run.
    PostMessageA(proxy, kLevelBlockMessage, static_cast<WPARAM>(peak), 0);
  }
  // Empty buffers go back as well; otherwise the device would run out of them.
  m.listener.Requeue(header, proxy);
}

LRESULT ProxyProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Meter& m = TheMeter();
  switch (message) {
    case kBufferFilledMessage:
      OnBufferFilled(m, window, wParam, lParam);
      return 0;
    case kLevelBlockMessage:
      OnLevelBlock(m, static_cast<int>(wParam));
      return 0;
    case WM_DESTROY:
      // A proxy that has already been replaced must not clear the handle of its successor.
      if (m.proxy == window) m.proxy = nullptr;
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void CreateDrawingObjects(Meter& m) {
  for (int c = 0; c < kColourCount; ++c) {
    if (m.brushes[c] == nullptr) m.brushes[c] = CreateSolidBrush(kColours[c]);
    if (m.pens[c] == nullptr) m.pens[c] = CreatePen(PS_SOLID, 1, kColours[c]);
  }
}

void DeleteDrawingObjects(Meter& m) {
  for (int c = 0; c < kColourCount; ++c) {
    if (m.brushes[c] != nullptr) DeleteObject(m.brushes[c]);
    if (m.pens[c] != nullptr) DeleteObject(m.pens[c]);
    // The nulls let a later meter create the objects afresh and make a second deletion harmless.
    m.brushes[c] = nullptr;
    m.pens[c] = nullptr;
  }
}

// Draws the bar itself and leaves the rest of the client area to the class background, so a
// shorter bar leaves no tail behind.
LRESULT Paint(Meter& m, HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const BarLayout bar = LayOutBar(client.right, m.tracker.values(), m.tracker.level());
  if (bar.barEnd > 0) {
    HDC dc = GetDC(window);
    const int ends[kColourCount] = {bar.greenEnd, bar.yellowEnd, bar.redEnd};
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
    int start = 0;
    for (int c = 0; c < kColourCount; ++c) {
      // With width 200, range 100, LevelLow 30 and level 20 the edges are 40, 0, 0: green is
      // drawn, the others are skipped.
      if (ends[c] <= start) continue;
      HGDIOBJ pen = SelectObject(dc, m.pens[c]);
      HGDIOBJ brush = SelectObject(dc, m.brushes[c]);
      // Only the first selection returns the device context's own objects; later ones return ours.
      // The originals must go back in, since a selected pen or brush cannot be deleted.
      if (oldPen == nullptr) oldPen = pen;
      if (oldBrush == nullptr) oldBrush = brush;
      Rectangle(dc, start, 0, ends[c], client.bottom);
      start = ends[c];
    }
    if (oldPen != nullptr) SelectObject(dc, oldPen);
    if (oldBrush != nullptr) SelectObject(dc, oldBrush);
    ReleaseDC(window, dc);
    const RECT drawn{0, 0, bar.barEnd, client.bottom};
    // Must come before DefWindowProcA, which erases what is still invalid: with the bar validated,
    // only the area beside it is cleared.
    ValidateRect(window, &drawn);
  }
  return DefWindowProcA(window, WM_PAINT, 0, 0);
}

LRESULT MeterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Meter& m = TheMeter();
  LevelEventValues& values = m.tracker.values();
  switch (message) {
    case WM_CREATE:
      CreateDrawingObjects(m);
      return 0;
    case WM_PAINT:
      return Paint(m, window);
    case WM_DESTROY:
      // Only the meter of the moment takes the shared state down with it.
      if (m.meter == window) {
        // The listener stops before the proxy, the window it delivers to, is destroyed.
        StopMonitoring(m);
        DeleteDrawingObjects(m);
        if (m.proxy != nullptr) DestroyWindow(m.proxy);
        m.meter = nullptr;
      }
      return 0;
    case kMeterSetRange:
      // An lParam of 0x00000064 sets LevelMax to 100 and LevelMin to 0.
      values.LevelMax = LOWORD(static_cast<uintptr_t>(lParam));
      values.LevelMin = HIWORD(static_cast<uintptr_t>(lParam));
      return 1;
    case kMeterNothing:
      return 1;
    case kMeterMonitor: {
      // Started this way, the meter window owns the error boxes; started through Monitor, the
      // proxy does.
      const bool changed = wParam ? StartMonitoring(m, window) : StopMonitoring(m);
      if (!wParam && changed) PostMessageA(window, kMeterNothing, 0, 0);
      return changed ? 1 : 0;
    }
    case kMeterSetLow:
      // With LevelHigh at 80, a wParam of 90 is stored as 80.
      values.LevelLow = static_cast<uint16_t>(std::min<WPARAM>(wParam, values.LevelHigh));
      return 1;
    case kMeterSetHigh:
      // With LevelLow 30 and LevelMax 100, 20 is stored as 30 and 120 as 100. The cap at LevelMax
      // is applied last and wins.
      values.LevelHigh = static_cast<uint16_t>(
          std::min<WPARAM>(std::max<WPARAM>(wParam, values.LevelLow), values.LevelMax));
      return 1;
    case kMeterStartTicks:
      StartTicks();
      break;
    case kMeterStopTicks:
      StopTicks();
      break;
    case kMeterGetRate:
      return m.lastRate;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

void OnTick(HWND, UINT, UINT_PTR, DWORD) {
  Meter& m = TheMeter();
  // Reads and clears in one step, so a block counted meanwhile by another thread is not lost.
  const int rate = m.blocksSinceTick.exchange(0);
  // Stored before the check below, so the rate can be queried without any callback message.
  m.lastRate = rate;
  if (m.callbackMessage == 0 || m.parent == nullptr) return;
  if (rate < kFewestBlocks) PostMessageA(m.parent, m.callbackMessage, kLevelBlocksTooFew, 0);
  if (rate > kMostBlocks) PostMessageA(m.parent, m.callbackMessage, kLevelBlocksTooMany, 0);
}

bool RegisterMeterClass(Meter& m) {
  // Registering the same class name twice would fail, so the flag turns later calls into
  // successes.
  if (m.meterClassRegistered) return true;
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MeterProcedure;
  wc.hInstance = LumoThisModule();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  // Windows takes a system colour as a class brush in the form of its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_SCROLLBAR + 1));
  wc.lpszClassName = kMeterClass;
  m.meterClassRegistered = RegisterClassA(&wc) != 0;
  return m.meterClassRegistered;
}

bool RegisterProxyClass(Meter& m) {
  if (m.proxyClassRegistered) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ProxyProcedure;
  wc.hInstance = LumoThisModule();
  wc.lpszClassName = kProxyClass;
  m.proxyClassRegistered = RegisterClassA(&wc) != 0;
  return m.proxyClassRegistered;
}

// When the library goes, nothing may call back into it: the device, the windows and the classes
// go first.
Meter::~Meter() {
  listener.Stop();
  if (meter != nullptr) DestroyWindow(meter);
  // Often null by now, as the meter's WM_DESTROY has taken the proxy along.
  if (proxy != nullptr) DestroyWindow(proxy);
  DeleteDrawingObjects(*this);
  if (meterClassRegistered) UnregisterClassA(kMeterClass, LumoThisModule());
  if (proxyClassRegistered) UnregisterClassA(kProxyClass, LumoThisModule());
}

}  // namespace

HWND CreateMeter(HWND parent, DWORD exStyle, DWORD style, int x, int y, int width, int height) {
  Meter& m = TheMeter();
  // One meter a process: a new one takes the old one's place.
  if (m.meter != nullptr) DestroyWindow(m.meter);
  m.parent = parent;
  // Replacing a meter destroyed the proxy and stopped the listening, so a new proxy is needed here
  // and monitoring has to be started again.
  if (!EnsureProxy()) return nullptr;
  if (!RegisterMeterClass(m)) return nullptr;
  // Both defaults together mean "fill the parent": the caller's width and height are then replaced
  // too.
  if (x == CW_USEDEFAULT && y == CW_USEDEFAULT) {
    RECT client{};
    if (GetClientRect(parent, &client)) {
      x = client.left;
      y = client.top;
      width = client.right - client.left;
      height = client.bottom - client.top;
    }
  }
  HWND meter = CreateWindowExA(exStyle, kMeterClass, "", style, x, y, width, height, parent,
                               nullptr, LumoThisModule(), nullptr);
  if (meter != nullptr) m.meter = meter;
  return meter;
}

// Ticks and callbacks go first, so the client hears nothing during the teardown. The thresholds
// are not reset and hold for the next meter.
void DestroyMeter() {
  Meter& m = TheMeter();
  StopTicks();
  m.callbackWindow = nullptr;
  m.callbackMessage = 0;
  m.procedure = nullptr;
  m.user = 0;
  StopMonitoring(m);
  if (m.proxy != nullptr) DestroyWindow(m.proxy);
  if (m.meter != nullptr) DestroyWindow(m.meter);
}

bool EnsureProxy() {
  Meter& m = TheMeter();
  // The handle alone is not enough, as its window may be gone.
  if (m.proxy != nullptr && IsWindow(m.proxy)) return true;
  m.proxy = nullptr;
  if (!RegisterProxyClass(m)) return false;
  // Without WS_VISIBLE and with no size it is never seen; it exists to receive messages.
  m.proxy = CreateWindowExA(WS_EX_TOOLWINDOW, kProxyClass, kProxyTitle, 0, -2, -2, 0, 0, nullptr,
                            nullptr, LumoThisModule(), nullptr);
  return m.proxy != nullptr;
}

bool SetCallbackMessage(HWND window, UINT message) {
  // A null window is accepted and ends the zone messages, but a nonzero message still goes to the
  // meter's parent from OnTick.
  if (window != nullptr && !IsWindow(window)) return false;
  Meter& m = TheMeter();
  m.callbackWindow = window;
  m.callbackMessage = message;
  return true;
}

void SetCallbackProcedure(LevelMeterCallback procedure, uint32_t user) {
  Meter& m = TheMeter();
  m.procedure = procedure;
  m.user = user;
}

bool SetEventValues(const LevelEventValues& values, uint32_t mask) {
  return MergeEventValues(&TheMeter().tracker.values(), values, mask);
}

LevelEventValues EventValues() { return TheMeter().tracker.values(); }

bool Monitor(bool start) {
  Meter& m = TheMeter();
  return start ? StartMonitoring(m, nullptr) : StopMonitoring(m);
}

bool SetGain(float gain) { return TheMeter().tracker.SetGain(gain); }

float Gain() { return TheMeter().tracker.gain(); }

int LastRate() { return TheMeter().lastRate; }

bool StartTicks() {
  Meter& m = TheMeter();
  if (m.tickTimer != 0) return false;
  // A timer without a window fires through the message loop of the calling thread, so that thread
  // must dispatch messages.
  m.tickTimer = SetTimer(nullptr, 0, kTickMilliseconds, OnTick);
  return m.tickTimer != 0;
}

bool StopTicks() {
  Meter& m = TheMeter();
  // If KillTimer fails the id is kept, so the stop can be tried again and StartTicks adds no
  // second timer.
  if (m.tickTimer == 0 || !KillTimer(nullptr, m.tickTimer)) return false;
  m.tickTimer = 0;
  return true;
}

}  // namespace lumo::levelmeter
