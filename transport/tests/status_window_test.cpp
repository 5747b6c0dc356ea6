// The status window that shows the timing line while frames are read in the caller's thread.
#include <strings.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "transport/tests/transport_fixture.h"

namespace lumo::transport::test {
namespace {

// Every top-level window of the class "static", top of the z-order first.
std::vector<HWND> StaticPopUps() {
  // A window to start the walk through the z-order from.
  HWND probe = CreateWindowExA(0, "Button", "probe", WS_POPUP, 500, 500, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  std::vector<HWND> found;
  for (HWND w = GetWindow(probe, GW_HWNDFIRST); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
    char name[32] = "";
    GetClassNameA(w, name, sizeof name);
    if (strcasecmp(name, "static") == 0) found.push_back(w);
  }
  DestroyWindow(probe);
  return found;
}

std::string TextOf(HWND window) {
  char text[kTimingLineSize] = "";
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void HandleWaitingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class StatusWindowTest : public TransportTest {
 protected:
  void SetUp() override {
    TransportTest::SetUp();
    ASSERT_TRUE(StaticPopUps().empty());
  }
  void TearDown() override {
    transport_.Close();
    HandleWaitingMessages();
    EXPECT_TRUE(StaticPopUps().empty()) << "a status window outlived its transport";
    TransportTest::TearDown();
  }

  // Opens profile 3 in the caller's thread with the timing shown, and finds its one window.
  HWND OpenWithStatusWindow() {
    SetUsb("show key state", 1);
    OpenProfile(3, false);
    const std::vector<HWND> windows = StaticPopUps();
    EXPECT_EQ(windows.size(), 1u);
    return windows.empty() ? nullptr : windows.front();
  }
};

TEST_F(StatusWindowTest, IsASmallTopmostPopUpInTheCorner) {
  // A window the status window has to come above.
  HWND earlier = CreateWindowExA(0, "Button", "earlier", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100,
                                 nullptr, nullptr, nullptr, nullptr);
  const HWND window = OpenWithStatusWindow();
  ASSERT_NE(window, nullptr);

  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_POPUPWINDOW | WS_VISIBLE);
  EXPECT_TRUE(IsWindowVisible(window));
  RECT rect{};
  ASSERT_TRUE(GetWindowRect(window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 250);
  EXPECT_EQ(rect.bottom, 20);
  EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr);
  EXPECT_EQ(GetParent(window), nullptr);
  EXPECT_EQ(GetWindow(window, GW_HWNDFIRST), window);
  EXPECT_EQ(WindowFromPoint(POINT{10, 10}), window);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)),
            GetStockObject(DEFAULT_GUI_FONT));
  EXPECT_EQ(TextOf(window), "");
  DestroyWindow(earlier);
}

TEST_F(StatusWindowTest, ShowsTheTimingLineOfEveryFrame) {
  lumo::base::TestClock clock(50000, SYSTEMTIME{2026, 1, 0, 5, 10, 0, 0, 0});
  const HWND window = OpenWithStatusWindow();
  ASSERT_NE(window, nullptr);
  struct Step {
    uint32_t after;  // milliseconds since the frame before
    uint8_t key;
    const char* line;
  };
  const Step steps[] = {
      {100, 0, "[ 0h] 10.0 - 10.0 [ 0.0] now 10.0fps"},
      {50, 0, "[ 0h] 10.0 - 20.0 [ 0.0] now 20.0fps"},
      {250, 1, "[ 1h]  4.0 - 20.0 [ 0.0] now  4.0fps"},
      {40, 0x3C, "[3Ch]  4.0 - 25.0 [ 0.0] now 25.0fps"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    clock.Advance(step.after);
    driver().PressKey(step.key);
    ASSERT_EQ(Capture(Row(0)), 1);
    EXPECT_EQ(TextOf(window), step.line);
    char line[kTimingLineSize];
    ASSERT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
    EXPECT_STREQ(line, step.line);
  }

  // A failed read shows nothing new.
  driver().FailReads(true);
  clock.Advance(100);
  EXPECT_EQ(Capture(Row(0)), 0);
  EXPECT_EQ(TextOf(window), steps[3].line);

  // With the display switched off the window keeps its last line.
  driver().FailReads(false);
  EXPECT_EQ(Request(kSetTimingDisplay, 0), 1);
  clock.Advance(100);
  ASSERT_EQ(Capture(Row(0)), 1);
  EXPECT_EQ(TextOf(window), steps[3].line);
}

TEST_F(StatusWindowTest, GoesAtClose) {
  const HWND window = OpenWithStatusWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(transport_.Close(), 1);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(StaticPopUps().empty());
}

TEST_F(StatusWindowTest, OnlyWithTheTimingShownInTheCallersThread) {
  struct Case {
    DWORD showKeyState;
    bool multiThread;
    bool window;
  };
  const Case cases[] = {{1, false, true}, {0, false, false}, {1, true, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("show key state " + std::to_string(c.showKeyState) +
                 (c.multiThread ? ", reader" : ", caller"));
    driver().Reset();
    SetUsb("show key state", c.showKeyState);
    OpenProfile(4, c.multiThread);
    Capture(Row(0));
    EXPECT_EQ(StaticPopUps().size(), c.window ? 1u : 0u);
    transport_.Close();
    EXPECT_TRUE(StaticPopUps().empty());
  }
}

TEST_F(StatusWindowTest, AnotherOpenKeepsOneWindowOrRemovesIt) {
  const HWND window = OpenWithStatusWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(transport_.Open(&record_), 1);
  EXPECT_EQ(StaticPopUps(), std::vector<HWND>{window});

  // Reading ahead from now on: the reader shows nothing in a window.
  SetUsb("TransMode", 1);
  ASSERT_EQ(transport_.Open(&record_), 1);
  ASSERT_EQ(Query(kGetMultiThreadMode), 1);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(StaticPopUps().empty());
}

TEST_F(StatusWindowTest, OtherThreadsNeitherWaitForNorLoseTheWindow) {
  const HWND window = OpenWithStatusWindow();
  ASSERT_NE(window, nullptr);
  // This thread handles no messages meanwhile, so a text sent across would never be answered.
  int32_t result = -1;
  std::thread([&] { result = Capture(Row(0)); }).join();
  EXPECT_EQ(result, 1);
  EXPECT_EQ(TextOf(window), "");
  char line[kTimingLineSize];
  ASSERT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
  EXPECT_STRNE(line, "");

  // Closed from elsewhere, the window goes once its own thread handles its messages.
  std::thread([&] { result = transport_.Close(); }).join();
  EXPECT_EQ(result, 1);
  HandleWaitingMessages();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace lumo::transport::test
