// An open Video Source dialog hears of every converted frame before it is rendered. A window of
// the test stands in for the dialog, on the capturing thread or on a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/tests/camera_profiles.h"
#include "controller/tests/controller_harness.h"
#include "controller/tests/fakes/fake_world.h"
#include "controller/tests/settings_registry.h"
#include "platform/base/threads.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"

namespace lumo::controller_test {
namespace {

constexpr UINT kFrameNotification = WM_USER + 1;
constexpr const char* kStandInClass = "LumoTestSourceDialog";

struct Received {
  DWORD thread;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What every stand-in window received, whichever thread it runs on.
struct StandInLog {
  std::mutex mutex;
  std::vector<Received> received;
  // Run on each frame notification, on the stand-in's thread.
  std::function<void()> onFrame;
  // How long a stand-in takes over a frame notification: a caller that does not wait for it
  // moves on to the rendering meanwhile.
  std::chrono::milliseconds handlingTime{0};

  std::vector<Received> FrameNotifications() {
    std::lock_guard lock(mutex);
    std::vector<Received> frames;
    for (const Received& r : received) {
      if (r.message == kFrameNotification) frames.push_back(r);
    }
    return frames;
  }
};

StandInLog& Log() {
  static StandInLog log;
  return log;
}

LRESULT StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  StandInLog& log = Log();
  {
    std::lock_guard lock(log.mutex);
    log.received.push_back({GetCurrentThreadId(), message, wParam, lParam});
  }
  if (message != kFrameNotification) return DefWindowProcA(window, message, wParam, lParam);
  std::this_thread::sleep_for(log.handlingTime);
  FakeWorld::Get().Record("dialog", "notified");
  if (log.onFrame) log.onFrame();
  return 0;
}

HWND CreateStandIn() {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = StandInProc;
    wc.lpszClassName = kStandInClass;
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  return CreateWindowExA(0, kStandInClass, "Video Source", WS_POPUP, 0, 0, 100, 100, nullptr,
                         nullptr, nullptr, nullptr);
}

// A stand-in on a thread of its own that handles messages until it is told to end.
class DialogThread {
 public:
  DialogThread() {
    std::promise<std::pair<HWND, DWORD>> created;
    auto ready = created.get_future();
    thread_ = std::thread([&created] {
      created.set_value({CreateStandIn(), GetCurrentThreadId()});
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    });
    std::tie(window_, threadId_) = ready.get();
  }
  ~DialogThread() { End(); }
  DialogThread(const DialogThread&) = delete;
  DialogThread& operator=(const DialogThread&) = delete;

  void End() {
    if (!thread_.joinable()) return;
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }
  DWORD threadId() const { return threadId_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

class SourceDialogNotification : public testing::Test {
 protected:
  SourceDialogNotification() {
    world().Reset();
    world().defaultProfile = S1Profile();
    ResetLog();
    harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  }
  ~SourceDialogNotification() override {
    ResetLog();
    world().Reset();
  }

  static FakeWorld& world() { return FakeWorld::Get(); }
  static void ResetLog() {
    std::lock_guard lock(Log().mutex);
    Log().received.clear();
    Log().onFrame = nullptr;
    Log().handlingTime = std::chrono::milliseconds(0);
  }

  // Opens with the format of the current settings described; returns a destination for it.
  std::vector<uint8_t> Open() {
    EXPECT_TRUE(harness_.Load());
    RECT rect{};
    EXPECT_EQ(api().OpenPlugIn(&rect, 1), 1);
    BITMAPINFOHEADER header{};
    EXPECT_EQ(api().InitDestBIHeader(&header), 1);
    return std::vector<uint8_t>(header.biSizeImage);
  }

  const ControllerApi& api() const { return harness_.api(); }
  void SetDialog(HWND window) { *api().hwndSourceDialog = window; }

  // Where the calls `what` of `who` stand in the world's log.
  static std::vector<size_t> PositionsOf(const std::string& who, const std::string& what) {
    std::vector<size_t> positions;
    for (size_t i = 0; i < world().calls.size(); ++i) {
      if (world().calls[i].who == who && world().calls[i].what == what) positions.push_back(i);
    }
    return positions;
  }

  // One capture; the dialog must have been told once, after the frame was read and the exposure
  // refreshed from the colour separation, and before the frame was rendered.
  void CaptureExpectingOneNotification(std::vector<uint8_t>& destination, DWORD dialogThread) {
    world().calls.clear();
    const size_t before = Log().FrameNotifications().size();
    ASSERT_EQ(api().CaptureFromDevice(destination.data()), 1);
    const std::vector<Received> frames = Log().FrameNotifications();
    ASSERT_EQ(frames.size(), before + 1);
    EXPECT_EQ(frames.back().wParam, 0u);
    EXPECT_EQ(frames.back().lParam, 0);
    EXPECT_EQ(frames.back().thread, dialogThread);

    const std::vector<size_t> told = PositionsOf("dialog", "notified");
    const std::vector<size_t> rendered = PositionsOf("colour", "DoCS");
    const std::vector<size_t> read = PositionsOf("BUS.DLL", "GetFrameTransDLL");
    const std::vector<size_t> refreshed = PositionsOf("colour", "GetCSVideoSource");
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(rendered.size(), 1u);
    ASSERT_FALSE(read.empty());
    ASSERT_FALSE(refreshed.empty());
    EXPECT_LT(read.back(), told[0]);
    EXPECT_LT(refreshed.back(), told[0]);
    EXPECT_LT(told[0], rendered[0]);
  }

  SettingsRegistry registry_;
  ControllerHarness harness_;
};

TEST_F(SourceDialogNotification, DialogOnTheCapturingThreadIsToldOfEveryFrame) {
  std::vector<uint8_t> destination = Open();
  HWND dialog = CreateStandIn();
  ASSERT_NE(dialog, nullptr);
  SetDialog(dialog);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    CaptureExpectingOneNotification(destination, GetCurrentThreadId());
  }
  // A client converting a frame of its own tells the dialog too.
  std::vector<uint8_t> raw(325 * 242 + 2048);
  ASSERT_EQ(api().ConvertFrameToMovie(destination.data(), raw.data()), 1);
  EXPECT_EQ(Log().FrameNotifications().size(), 4u);
  DestroyWindow(dialog);
}

TEST_F(SourceDialogNotification, CaptureWaitsForADialogOnAnotherThread) {
  std::vector<uint8_t> destination = Open();
  DialogThread dialog;
  ASSERT_NE(dialog.window(), nullptr);
  ASSERT_NE(dialog.threadId(), GetCurrentThreadId());
  Log().handlingTime = std::chrono::milliseconds(20);
  SetDialog(dialog.window());
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    CaptureExpectingOneNotification(destination, dialog.threadId());
  }
}

TEST_F(SourceDialogNotification, NothingIsSentWithoutAnOpenDialog) {
  struct Case {
    const char* name;
    HWND (*dialog)();
  };
  const Case cases[] = {
      {"NoDialog", [] { return HWND{}; }},
      {"DestroyedDialog",
       [] {
         HWND gone = CreateStandIn();
         DestroyWindow(gone);
         return gone;
       }},
      {"DialogWhoseThreadEnded",
       [] {
         HWND orphan = nullptr;
         std::thread([&orphan] { orphan = CreateStandIn(); }).join();
         return orphan;
       }},
  };
  std::vector<uint8_t> destination = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetLog();
    SetDialog(c.dialog());
    // A window living now, perhaps in the slot of the stale handle, is not the dialog.
    HWND bystander = CreateStandIn();
    world().calls.clear();
    EXPECT_EQ(api().CaptureFromDevice(destination.data()), 1);
    EXPECT_EQ(world().Count("colour", "DoCS"), 1) << "the frame is still converted";
    EXPECT_TRUE(Log().FrameNotifications().empty());
    DestroyWindow(bystander);
  }
}

TEST_F(SourceDialogNotification, CaptureGoesOnWhenTheDialogThreadEndsWhileItWaits) {
  std::vector<uint8_t> destination = Open();
  std::promise<HWND> created;
  std::atomic<bool> capturing{false};
  std::thread dialogThread([&] {
    created.set_value(CreateStandIn());
    while (!capturing) std::this_thread::yield();
    // Ends without ever handling a message.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  });
  SetDialog(created.get_future().get());
  world().calls.clear();
  capturing = true;
  EXPECT_EQ(api().CaptureFromDevice(destination.data()), 1);
  dialogThread.join();
  EXPECT_EQ(world().Count("colour", "DoCS"), 1);
  EXPECT_TRUE(Log().FrameNotifications().empty());
  world().calls.clear();
  EXPECT_EQ(api().CaptureFromDevice(destination.data()), 1) << "the ended dialog is no window";
  EXPECT_EQ(world().Count("colour", "DoCS"), 1);
}

TEST_F(SourceDialogNotification, DialogClosingTheCameraStopsTheConversion) {
  std::vector<uint8_t> destination = Open();
  HWND dialog = CreateStandIn();
  SetDialog(dialog);
  Log().onFrame = [this] { EXPECT_EQ(api().ClosePlugIn(), 1); };
  world().calls.clear();
  EXPECT_EQ(api().CaptureFromDevice(destination.data()), 1);
  EXPECT_EQ(Log().FrameNotifications().size(), 1u);
  EXPECT_EQ(world().Count("colour", "ReleaseCS"), 1);
  EXPECT_EQ(world().Count("colour", "DoCS"), 0) << "nothing is rendered from freed buffers";
  Log().onFrame = nullptr;
  EXPECT_EQ(api().ClosePlugIn(), 0);
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace lumo::controller_test
