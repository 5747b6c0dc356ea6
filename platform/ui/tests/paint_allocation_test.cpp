// Once a window and its controls have painted, the cycle a live picture goes through (a timer
// message from the queue, a frame drawn through a window context, invalidation and the paint
// of the window and its controls) costs no heap allocation anywhere in the process.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/base/clock.h"
#include "platform/ui/controls.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "tests/allocation_counter.h"
#include "tests/support/thread_baseline.h"

namespace lumo::ui::test {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr UINT_PTR kFrameTimer = 7;
constexpr UINT kFrameInterval = 40;
// Only against a hang: the threads end as soon as they get the processor.
constexpr std::chrono::seconds kHelperThreadsLimit{60};

struct Frame {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  std::array<uint8_t, kWidth * 3 * kHeight> bits{};
};
Frame g_frame;
int g_timers = 0;
int g_paints = 0;

void DrawFrame(HDC dc) {
  StretchDIBits(dc, 0, 0, 2 * kWidth, 2 * kHeight, 0, 0, kWidth, kHeight, g_frame.bits.data(),
                reinterpret_cast<const BITMAPINFO*>(&g_frame.header), DIB_RGB_COLORS, SRCCOPY);
}

LRESULT LivePictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER: {
      ++g_timers;
      g_frame.bits[static_cast<size_t>(g_timers) % g_frame.bits.size()] ^= 0xFF;
      HDC dc = GetDC(window);
      DrawFrame(dc);
      ReleaseDC(window, dc);
      InvalidateRect(window, nullptr, FALSE);
      // Painted at once every other frame, from the queue the others.
      if (g_timers % 2) UpdateWindow(window);
      return 0;
    }
    case WM_PAINT: {
      ++g_paints;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      DrawFrame(dc);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

TEST(PaintAllocations, NoneForTimerDrivenPaintCycles) {
  const lumo::test::ThreadBaseline threads;
  base::TestClock clock(1000, SYSTEMTIME{2026, 1, 0, 5, 12, 0, 0, 0});
  WNDCLASSA wc{};
  wc.lpfnWndProc = LivePictureProc;
  wc.lpszClassName = "LivePicture";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND window = CreateWindowExA(0, "LivePicture", "live", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HWND text = CreateWindowExA(0, WC_STATICA, "Live picture from the camera in front of you",
                              WS_CHILD | WS_VISIBLE | SS_LEFT, 140, 10, 150, 40, window, nullptr,
                              nullptr, nullptr);
  HWND button = CreateWindowExA(0, WC_BUTTONA, "&Take the picture", WS_CHILD | WS_VISIBLE, 140, 60,
                                150, 24, window, nullptr, nullptr, nullptr);
  HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 140, 90, 150, 16,
                             window, nullptr, nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_NE(button, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(SetTimer(window, kFrameTimer, kFrameInterval, nullptr), 0u);
  auto cycle = [&](int frame) {
    clock.Advance(kFrameInterval);
    SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(frame % 100), 0);
    Pump();
  };
  // The first cycles make what later ones reuse; the first text of each font has pango sort
  // the fonts on threads of its own, which may still be at it.
  for (int frame = 0; frame < 3; ++frame) cycle(frame);
  ASSERT_TRUE(threads.AwaitLaterThreads(kHelperThreadsLimit));
  const int timersBefore = g_timers;
  const int paintsBefore = g_paints;
  uint64_t allocated = 0;
  {
    lumo::test::AllocationCount count;
    for (int frame = 3; frame < 23; ++frame) cycle(frame);
    allocated = count.Allocations();
  }
  EXPECT_EQ(g_timers - timersBefore, 20);
  EXPECT_EQ(g_paints - paintsBefore, 20);
  EXPECT_EQ(allocated, 0u);
  DestroyWindow(window);
  UnregisterClassA("LivePicture", nullptr);
}

// A picture shown by a window of another thread (a dialog the camera's frames update): each frame
// is a message sent across and waited for.
TEST(PaintAllocations, NoneForPostedMessagesOnceTheQueueHasBeenAsLong) {
  HWND window = CreateWindowExA(0, WC_STATICA, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_TRUE(window);
  Pump();
  auto postAndTake = [&] {
    for (WPARAM i = 0; i < 40; ++i) PostMessageA(window, WM_USER, i, 0);
    MSG msg;
    while (PeekMessageA(&msg, window, WM_USER, WM_USER, PM_REMOVE)) {
    }
  };
  postAndTake();  // the queue's room, kept from then on
  uint64_t allocated = 0;
  {
    lumo::test::AllocationCount count;
    for (int frame = 0; frame < 50; ++frame) postAndTake();
    allocated = count.Allocations();
  }
  EXPECT_EQ(allocated, 0u);
  DestroyWindow(window);
}

TEST(PaintAllocations, NoneForMessagesSentToAnotherThread) {
  std::mutex mutex;
  std::condition_variable ready;
  HWND window = nullptr;
  std::thread owner([&] {
    HWND made = CreateWindowExA(0, WC_STATICA, "frame 0", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                nullptr, nullptr);
    {
      std::lock_guard lock(mutex);
      window = made;
    }
    ready.notify_one();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyWindow(made);
  });
  {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return window != nullptr; });
  }
  const char* const texts[] = {"frame 1", "frame 22", "frame 333"};
  auto send = [&](int frame) {
    SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(texts[frame % 3]));
    char shown[16] = {};
    SendMessageA(window, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
  };
  send(0);  // what the first send makes, later ones reuse
  uint64_t allocated = 0;
  {
    lumo::test::AllocationCount count;
    for (int frame = 1; frame <= 30; ++frame) send(frame);
    allocated = count.Allocations();
  }
  EXPECT_EQ(allocated, 0u);
  char shown[16] = {};
  SendMessageA(window, WM_GETTEXT, sizeof shown, reinterpret_cast<LPARAM>(shown));
  EXPECT_STREQ(shown, texts[0]);
  PostMessageA(window, WM_QUIT, 0, 0);
  owner.join();
}

}  // namespace
}  // namespace lumo::ui::test
