/*
 * Exercises the window layer through its Win32 calls: sent and posted messages within and across
 * threads, timers, hooks, erasing, window geometry and window lookup. Many tests share one
 * pattern: make a recording window, pump away what its creation queued, clear the log, act, pump
 * again and read what the window procedure received. Tests with a second thread hand its window
 * over through an atomic, a promise or a join, and end that thread before they return. Windows are
 * destroyed at the end of a test because later ones look at the thread's whole window list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/threads.h"
#include "platform/ui/message.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/ui/window.h"

namespace lumo::ui::test {
namespace {

constexpr UINT kPing = WM_USER + 10;
constexpr UINT kPong = WM_USER + 11;

TEST(Messages, SentMessagesRunAtOnceAndPostedOnesInOrder) {
  HWND w = CreateRecordingWindow();
  ASSERT_TRUE(w);
  // Messages left from creating the window must be handled before the log is cleared, or they
  // would be counted with the ones sent below.
  PumpPending();
  Log().clear();
  PostMessageA(w, kPing, 1, 0);
  PostMessageA(w, kPing, 2, 0);
  SendMessageA(w, kPong, 3, 0);
  ASSERT_EQ(Log().size(), 1u);  // the send ran before anything posted
  EXPECT_EQ(Log()[0].message, kPong);
  PumpPending();
  auto pings = LogOf(kPing);
  ASSERT_EQ(pings.size(), 2u);
  EXPECT_EQ(pings[0].wParam, 1u);
  EXPECT_EQ(pings[1].wParam, 2u);
  DestroyWindow(w);
}

// The queue keeps its order while it wraps around and grows, and a filtered retrieval takes a
// message from the middle without disturbing the others.
TEST(Messages, PostedMessagesKeepTheirOrderAcrossWrapsGrowthAndFilteredRetrieval) {
  HWND w = CreateRecordingWindow();
  ASSERT_TRUE(w);
  PumpPending();
  Log().clear();
  MSG msg;
  WPARAM next = 0;
  WPARAM expected = 0;
  // Fill, half drain and refill several times, so the oldest message moves round the ring while
  // the queue grows past its first room.
  for (int round = 0; round < 6; ++round) {
    // Round r posts 7 + 5r messages and takes 4 + 2r, so after six rounds 117 are posted, 54 taken
    // and 63 still queued.
    for (int i = 0; i < 7 + 5 * round; ++i) PostMessageA(w, kPing, next++, 0);
    for (int i = 0; i < 4 + 2 * round; ++i) {
      ASSERT_TRUE(PeekMessageA(&msg, w, kPing, kPing, PM_REMOVE));
      EXPECT_EQ(msg.wParam, expected++);
    }
  }
  // The pong goes behind the 63 queued pings and in front of one more, so the filtered retrieval
  // has to reach past older messages.
  PostMessageA(w, kPong, 99, 0);
  PostMessageA(w, kPing, next++, 0);
  ASSERT_TRUE(PeekMessageA(&msg, w, kPong, kPong, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 99u);
  // A filter of 0, 0 lets every message through. The pings left must run on from 54 to 117, which
  // brings both counters to 118.
  while (PeekMessageA(&msg, w, 0, 0, PM_REMOVE)) {
    EXPECT_EQ(msg.message, kPing);
    EXPECT_EQ(msg.wParam, expected++);
  }
  EXPECT_EQ(expected, next);
  DestroyWindow(w);
}

TEST(Messages, GetMessageReturnsFalseForQuitWithItsCode) {
  // The quit belongs to the thread and not to a window, so GetMessageA must also see it with a
  // null window.
  PostQuitMessage(7);
  MSG msg;
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

// A window of another thread answers kPing by sending kPong back to the caller's window while
// the caller is still waiting for its own send: the waiting caller must handle it.
TEST(Messages, CrossThreadSendWhileTheSenderWaits) {
  HWND mine = CreateRecordingWindow("mine");
  std::atomic<HWND> theirs{nullptr};
  std::thread other([&] {
    // A window procedure is a plain function pointer, so its lambda cannot capture; a static hands
    // it the caller's window.
    static HWND reply_to;
    reply_to = mine;
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
      // The target's thread is itself blocked in SendMessageA at this point. If it did not serve
      // incoming sends while waiting, both threads would wait for each other forever.
      if (m == kPing) return SendMessageA(reply_to, kPong, wp, 0) + 1;
      return DefWindowProcA(h, m, wp, lp);
    };
    wc.lpszClassName = "LumoTestEcho";
    RegisterClassA(&wc);
    theirs = CreateWindowExA(0, "LumoTestEcho", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
  });
  while (!theirs) std::this_thread::yield();
  Log().clear();
  LRESULT r = SendMessageA(theirs, kPing, 41, 0);
  auto pongs = LogOf(kPong);
  ASSERT_EQ(pongs.size(), 1u);
  EXPECT_EQ(pongs[0].wParam, 41u);
  EXPECT_EQ(r, 1);  // DefWindowProcA answered the pong with 0
  // Retrieving WM_QUIT makes GetMessageA return 0, which ends the other thread's loop; without it
  // the join would not return.
  PostMessageA(theirs, WM_QUIT, 0, 0);
  other.join();
  DestroyWindow(mine);
}

TEST(Messages, SendingToAWindowWhoseThreadEndedFailsWithoutWaiting) {
  HWND orphan = nullptr;
  // The join comes before the handle is used, so the window's thread is certainly over and only
  // the stale handle value remains.
  std::thread([&] { orphan = CreateRecordingWindow("orphan"); }).join();
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(SendMessageA(orphan, kPing, 0, 0), 0);
  EXPECT_FALSE(PostMessageA(orphan, kPing, 0, 0));
}

TEST(Messages, ShowingAWindowNeverWaitsForTheThreadOfTheActiveOne) {
  HWND mine = CreateRecordingWindow("mine", nullptr, WS_POPUP | WS_VISIBLE);
  PumpPending();
  Log().clear();
  // Set once the second visible window exists. If its creation did wait for this thread, the
  // two-second check fails, and the pumping loop after it then lets the other thread finish, so
  // the test reports a failure instead of hanging in the join.
  std::promise<void> shown;
  std::future<void> done = shown.get_future();
  std::thread other([&] {
    HWND status = CreateRecordingWindow("status", nullptr, WS_POPUP | WS_VISIBLE);
    shown.set_value();
    DestroyWindow(status);
  });
  // This thread handles nothing meanwhile, as a thread waiting for a capture would not.
  EXPECT_EQ(done.wait_for(std::chrono::seconds(2)), std::future_status::ready);
  while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) PumpPending();
  other.join();
  PumpPending();  // the deactivation is there when this thread comes to it
  bool deactivated = false;
  // The low word of wParam holds the activation state and the high word the minimized flag, so
  // only the low word is compared.
  for (const Received& r : LogOf(WM_ACTIVATE)) deactivated |= LOWORD(r.wParam) == WA_INACTIVE;
  EXPECT_TRUE(deactivated);
  DestroyWindow(mine);
}

TEST(Messages, TheWindowsOfAnEndedThreadLeaveTheWindowOrder) {
  HWND mine = CreateRecordingWindow("mine", nullptr, WS_POPUP | WS_VISIBLE);
  std::thread([] { CreateRecordingWindow("orphan", nullptr, WS_POPUP | WS_VISIBLE); }).join();
  // Walks the top-level windows from the first to the last. A window of the ended thread still
  // linked in would turn up here as a handle that IsWindow rejects.
  for (HWND h = GetWindow(mine, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
    EXPECT_TRUE(IsWindow(h));
  }
  DestroyWindow(mine);
}

TEST(Messages, ASendPendingWhenTheReceiverEndsReturnsZero) {
  std::atomic<HWND> theirs{nullptr};
  std::atomic<bool> quit{false};
  std::thread other([&] {
    theirs = CreateRecordingWindow("busy");
    while (!quit) std::this_thread::yield();  // never pumps
  });
  while (!theirs) std::this_thread::yield();
  std::thread ender([&] {
    // Gives the send time to be pending before the receiver ends. Should the send start later than
    // that, it meets an ended thread and must return 0 all the same, so the result does not depend
    // on timing.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    quit = true;
  });
  EXPECT_EQ(SendMessageA(theirs, kPing, 0, 0), 0);
  other.join();
  ender.join();
}

TEST(Messages, StaleHandlesAreNotWindowsButTheSixteenBitFormNamesTheLiveOne) {
  HWND first = CreateRecordingWindow();
  ASSERT_TRUE(first);
  auto value = reinterpret_cast<uintptr_t>(first);
  EXPECT_LT(value, uintptr_t{1} << 32);
  // The low 16 bits alone must find the window as well, as for a handle that went through a 16-bit
  // value.
  EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(value & 0xFFFF)));
  DestroyWindow(first);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(SendMessageA(first, kPing, 0, 0), 0);
  // Its low 32 bits are 0x0000DEAD, which looks like the sixteen-bit form; the bits above them
  // must make it invalid rather than be dropped.
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(uintptr_t{0xDEAD0000DEAD})));
  EXPECT_FALSE(IsWindow(nullptr));
}

TEST(Messages, DestroyingAParentDestroysItsChildrenAfterItsOwnDestroyMessage) {
  HWND parent = CreateRecordingWindow("parent");
  HWND child = CreateRecordingWindow("child", parent, WS_CHILD | WS_VISIBLE);
  ASSERT_TRUE(child);
  Log().clear();
  DestroyWindow(parent);
  auto destroys = LogOf(WM_DESTROY);
  ASSERT_EQ(destroys.size(), 2u);
  // The parent hears of its destruction while the child still exists, so the order in the log is
  // parent, then child.
  EXPECT_EQ(destroys[0].window, parent);
  EXPECT_EQ(destroys[1].window, child);
  EXPECT_FALSE(IsWindow(child));
}

TEST(Timers, FireOnTheTestClockAndStopWhenKilled) {
  // Timers follow this clock while it is in scope, so time passes only through Advance and the
  // test needs no sleeping.
  lumo::base::TestClock clock(1000, SYSTEMTIME{2000, 1, 6, 1, 0, 0, 0, 0});
  HWND w = CreateRecordingWindow();
  PumpPending();
  ASSERT_EQ(SetTimer(w, 5, 100, nullptr), 5u);
  Log().clear();
  // One millisecond short of the period of 100, so nothing is due; the single millisecond added
  // next makes the timer fire.
  clock.Advance(99);
  PumpPending();
  EXPECT_TRUE(LogOf(WM_TIMER).empty());
  clock.Advance(1);
  PumpPending();
  ASSERT_EQ(LogOf(WM_TIMER).size(), 1u);
  EXPECT_EQ(LogOf(WM_TIMER)[0].wParam, 5u);
  PumpPending();
  EXPECT_EQ(LogOf(WM_TIMER).size(), 1u);  // not again before the next period
  KillTimer(w, 5);
  // Enough for five more periods, so a timer that survived KillTimer would show in the log.
  clock.Advance(500);
  PumpPending();
  EXPECT_EQ(LogOf(WM_TIMER).size(), 1u);
  DestroyWindow(w);
}

TEST(Timers, ATimerOfAnotherThreadsWindowIsRefused) {
  HWND w = CreateRecordingWindow();
  // Starts as nonzero so that the 0 expected below can only come from SetTimer refusing.
  UINT_PTR result = 1;
  std::thread([&] { result = SetTimer(w, 1, 100, nullptr); }).join();
  EXPECT_EQ(result, 0u);
  DestroyWindow(w);
}

// The hook procedure gets no context pointer, so the handle it passes to CallNextHookEx is kept
// here.
HHOOK g_hook = nullptr;

LRESULT RewritingHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  // lParam points at the message being retrieved, so the change reaches the window procedure: a
  // ping posted with 1 arrives with 101.
  if (msg->message == kPing) msg->wParam += 100;
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST(Hooks, GetMessageHookSeesAndMayChangeEveryRetrievedMessage) {
  HWND w = CreateRecordingWindow();
  PumpPending();
  HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, RewritingHook, nullptr, GetCurrentThreadId());
  ASSERT_TRUE(hook);
  g_hook = hook;
  Log().clear();
  PostMessageA(w, kPing, 1, 0);
  PumpPending();
  ASSERT_EQ(LogOf(kPing).size(), 1u);
  EXPECT_EQ(LogOf(kPing)[0].wParam, 101u);
  EXPECT_TRUE(UnhookWindowsHookEx(hook));
  PostMessageA(w, kPing, 1, 0);
  PumpPending();
  // The log was not cleared, so entry 0 is still the rewritten ping and entry 1 the one posted
  // after unhooking.
  EXPECT_EQ(LogOf(kPing)[1].wParam, 1u);
  DestroyWindow(w);
}

// One combination of class background and requested erase, with the outcome BeginPaint should
// report.
struct EraseCase {
  HBRUSH background;
  BOOL erase;
  BOOL left_to_paint;  // what BeginPaint reports in fErase
};

// The value 2 is neither TRUE nor FALSE, so a paint that never came cannot pass for either
// expected result.
BOOL g_erase_reported = 2;

LRESULT ReportingEraseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // Has the background erased if an erase is pending. fErase stays set when nothing did it, as
    // with a class that has no background brush, and then the painter has to do it.
    BeginPaint(window, &ps);
    g_erase_reported = ps.fErase;
    EndPaint(window, &ps);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(Painting, BeginPaintAsksForAnEraseOnlyWhenOneIsStillOwed) {
  // A class background may be a system colour index plus one in place of a brush handle; the added
  // one keeps colour 0 apart from null.
  auto face = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
  const EraseCase cases[] = {
      {nullptr, TRUE, TRUE},  // nobody erased it
      {face, TRUE, FALSE},    // the class background did
      {nullptr, FALSE, FALSE},
      {face, FALSE, FALSE},
  };
  for (const EraseCase& c : cases) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ReportingEraseProc;
    wc.lpszClassName = "LumoTestErase";
    wc.hbrBackground = c.background;
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND w = CreateWindowExA(0, "LumoTestErase", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                             nullptr, nullptr, nullptr);
    // Gets the first paint after creation out of the way, so that the value reported below comes
    // from the InvalidateRect alone.
    PumpPending();
    g_erase_reported = 2;
    InvalidateRect(w, nullptr, c.erase);
    // Sends WM_PAINT straight to the procedure, so the result is there without pumping.
    UpdateWindow(w);
    EXPECT_EQ(g_erase_reported, c.left_to_paint) << c.erase << " " << (c.background != nullptr);
    DestroyWindow(w);
    // The background belongs to the class, so each case registers it anew. The name must be free
    // again by then, and the window has to go before its class can.
    UnregisterClassA("LumoTestErase", nullptr);
  }
}

TEST(Windows, GeometryFollowsTheStyles) {
  RECT r{0, 0, 100, 50};
  AdjustWindowRect(&r, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  // The frame takes 3 pixels on each side, and the caption another 19 at the top: 3 + 19 = 22.
  EXPECT_EQ(r.left, -3);
  EXPECT_EQ(r.top, -22);
  EXPECT_EQ(r.right, 103);
  EXPECT_EQ(r.bottom, 53);
  HWND w = CreateWindowExA(0, "Static", "", WS_POPUPWINDOW, 20, 30, 250, 20, nullptr, nullptr,
                           nullptr, nullptr);
  RECT client;
  GetClientRect(w, &client);
  // The popup's border is one pixel wide on every side: 250 - 2 = 248 and 20 - 2 = 18, and the
  // client area starts at 20 + 1, 30 + 1.
  EXPECT_EQ(client.right, 248);
  EXPECT_EQ(client.bottom, 18);
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, 21);
  EXPECT_EQ(p.y, 31);
  DestroyWindow(w);
}

// How a caller learns whether a thread has windows to pump, and finds a window by its title.
TEST(ThreadWindows, EachThreadListsItsOwnTopLevelWindowsAndAnyThreadFindsThemByTitle) {
  HWND mine = CreateRecordingWindow("Left Window");
  ASSERT_TRUE(mine);
  ASSERT_TRUE(CreateRecordingWindow("child", mine, WS_CHILD | WS_VISIBLE));
  // The first promise carries the window and thread id out; the second keeps the thread, and with
  // it the window, alive until the lookups are done.
  std::promise<std::pair<HWND, DWORD>> made;
  std::promise<void> done;
  std::thread other([&] {
    made.set_value({CreateRecordingWindow("Right Window"), GetCurrentThreadId()});
    done.get_future().wait();
  });
  const auto [theirs, theirThread] = made.get_future().get();
  ASSERT_TRUE(theirs);

  // Collects a thread's windows through the callback, with the vector travelling in the LPARAM. It
  // also checks that the call reports failure exactly when the thread has no windows.
  const auto listed = [](DWORD thread) {
    std::vector<HWND> windows;
    const BOOL all = EnumThreadWindows(
        thread,
        [](HWND window, LPARAM list) {
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    EXPECT_EQ(all != FALSE, !windows.empty());
    return windows;
  };
  // The list must hold this one window only: the child is left out, and so a top-level window left
  // behind on this thread by an earlier test would fail it.
  EXPECT_EQ(listed(GetCurrentThreadId()), std::vector<HWND>{mine});
  EXPECT_EQ(listed(theirThread), std::vector<HWND>{theirs});
  EXPECT_TRUE(listed(GetCurrentThreadId() + 1000000).empty());
  // A callback that returns FALSE stops the enumeration, and the call then returns FALSE too,
  // although the thread has a window.
  EXPECT_FALSE(EnumThreadWindows(
      GetCurrentThreadId(), [](HWND, LPARAM) { return FALSE; }, 0));

  // The window is titled "Right Window", so this match shows that titles are compared without
  // regard to case.
  EXPECT_EQ(FindWindowA(nullptr, "right window"), theirs);
  EXPECT_EQ(FindWindowA(nullptr, "Left Window"), mine);
  EXPECT_EQ(FindWindowA("no such class", nullptr), nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "child"), nullptr);  // not a top-level window
  done.set_value();
  other.join();
  // A thread's windows end with it.
  EXPECT_EQ(FindWindowA(nullptr, "Right Window"), nullptr);
  DestroyWindow(mine);
}

}  // namespace
}  // namespace lumo::ui::test
