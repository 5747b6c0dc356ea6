// The meter as the data source uses it: through its given export names, listening to generated
// WAV files played into the sound input as fast as the meter queues its buffers.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "levelmeter/tests/audiogauge_library.h"
#include "platform/base/clock.h"
#include "platform/base/faults.h"
#include "platform/base/message_box.h"
#include "platform/media/tests/input_pump.h"
#include "platform/media/tests/wav_writer.h"
#include "platform/ui/gdi.h"
#include "platform/ui/message.h"
#include "platform/ui/responders.h"
#include "platform/ui/window.h"
#include "tests/support/scoped_env.h"

namespace lumo::levelmeter::test {
namespace {

using lumo::media::test::BlocksWithPeaks;
using lumo::media::test::PumpUntilInputsDrained;
using lumo::test::ScopedEnv;
using lumo::test::TempDir;

constexpr UINT kNotification = WM_USER + 100;
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// One call of the callback; the equality lets whole sequences be compared at once.
struct Event {
  uint32_t code;
  uint32_t level;
  bool operator==(const Event&) const = default;
};

// Global because the callback, the window procedure and the box responder are plain functions that
// cannot see the fixture.
std::vector<Event> g_calls;
std::vector<uint32_t> g_users;
std::vector<WPARAM> g_notifications;
int g_boxes = 0;
std::string g_boxText;

// The user value goes into its own list, so that expected events need only code and level.
void RecordCall(uint32_t code, uint32_t level, uint32_t user) {
  g_calls.push_back({code, level});
  g_users.push_back(user);
}

LRESULT ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotification) {
    EXPECT_EQ(lParam, 0);
    g_notifications.push_back(wParam);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// Stands in for the message box and answers at once, so that an error does not hold up the run.
int CountBox(HWND, const char* text, const char*, UINT, void*) {
  ++g_boxes;
  g_boxText = text;
  return IDOK;
}

// Loaded once and shared by all the tests, so the level, gain and thresholds outlive each test and
// SetUp has to put them back.
AudiogaugeLibrary& Library() {
  static AudiogaugeLibrary library;
  return library;
}

// Gives each test the same starting state: no meter window, default thresholds and gain, level 0
// in the quiet zone, empty records and a visible parent window.
class Audiogauge : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(lib_.module, nullptr);
    lumo::ui::SetMessageBoxResponder(CountBox, nullptr);
    lib_.DestroyLevelMeter();
    const LevelEventValues defaults{0, 20, 35, 127};
    ASSERT_EQ(lib_.SetEventValue(&defaults, 15), 1);
    ASSERT_EQ(lib_.SetLevelVal(1.0f), 1);
    // Twenty silent blocks are more than enough: even from 127 the level falls 84, 56, 37, 24, 16,
    // 10, 6, 4, 2, 1, 0 in eleven. The default thresholds must be set first, since a LevelMin
    // above 0 would hold it up.
    Listen(std::vector<int>(20, 0));  // whatever a test before left, the level is 0 again
    // Cleared after the listening, because the falling level may itself have given events; the
    // callback is set after that for the same reason.
    g_calls.clear();
    g_users.clear();
    g_notifications.clear();
    g_boxes = 0;
    lib_.SetCallBackProc(RecordCall, 77);

    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProcedure;
    wc.lpszClassName = "AudiogaugeTestParent";
    // The class stays registered after the first test, so later calls fail and the result is not
    // checked.
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, "AudiogaugeTestParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400,
                              300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    lib_.DestroyLevelMeter();
    DestroyWindow(parent_);
    lumo::ui::SetMessageBoxResponder(nullptr, nullptr);
  }

  // Each call writes a new file, input0.wav, input1.wav and so on, and points the sound input at
  // it. SetUp has already used the first.
  void UseInput(const std::vector<uint8_t>& samples) {
    const auto path = dir_.path() / ("input" + std::to_string(files_++) + ".wav");
    lumo::media::test::WriteWavFile(path, samples);
    input_.reset();
    input_.emplace("LUMO_WAVEIN", ("file:" + path.string()).c_str());
  }
  // Monitors the blocks through, then stops.
  void Listen(const std::vector<int>& peaks) { ListenTo(BlocksWithPeaks(peaks)); }
  // Expects monitoring to be off on entry and leaves it off. A failed ASSERT leaves only this
  // helper, not the test that called it.
  void ListenTo(const std::vector<uint8_t>& samples) {
    UseInput(samples);
    ASSERT_EQ(lib_.Monitor(1), 1);
    PumpUntilInputsDrained();
    ASSERT_EQ(lib_.Monitor(0), 1);
  }

  AudiogaugeLibrary& lib_ = Library();
  TempDir dir_;
  int files_ = 0;
  ScopedEnv pace_{"LUMO_WAVEIN_PACE", "fast"};
  // Declared after `dir_`, so it is destroyed before the directory its path lies in.
  std::optional<ScopedEnv> input_;
  HWND parent_ = nullptr;
};

TEST_F(Audiogauge, SilenceStaysQuietWithoutEvents) {
  ASSERT_EQ(lib_.SetCallBackMessage(parent_, kNotification), 1);
  std::vector<uint8_t> samples;
  // Thirty blocks alternating 127 and 128 have a peak of 1, not 0. The level still stays at 0,
  // since (2 * 0 + 1) / 3 rounds down.
  for (int i = 0; i < 30 * 128; ++i) samples.push_back(i % 2 ? 128 : 127);
  ListenTo(samples);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(g_notifications.empty());
}

TEST_F(Audiogauge, ALoudBurstThenQuietReportsLoudMiddleAndQuiet) {
  ASSERT_EQ(lib_.SetCallBackMessage(parent_, kNotification), 1);
  // The peak 128 is cut to 127 and gives 42, straight from quiet to loud with no event for the
  // middle. Silence then gives 28, middle, and 18, quiet; the last two blocks give 12 and 8 and
  // change no zone.
  Listen({128, 0, 0, 0, 0});
  const std::vector<Event> expected = {{100, 42}, {103, 28}, {101, 18}};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(g_users, (std::vector<uint32_t>{77, 77, 77}));
  EXPECT_EQ(g_notifications, (std::vector<WPARAM>{100, 103, 101}));
}

// The level lags behind the peaks: 0, 5, 14, 25, 38 on the way up, so it enters the middle at 25
// and loud at 38. It reaches 117, then falls 78, 52, 34, 22, 14, entering the middle at 34 and
// quiet at 14.
TEST_F(Audiogauge, ARampUpAndDownCrossesEachThresholdOnce) {
  std::vector<int> peaks;
  for (int k = 0; k <= 8; ++k) peaks.push_back(16 * k);
  peaks.insert(peaks.end(), {128, 128, 128});
  peaks.insert(peaks.end(), 12, 0);
  Listen(peaks);
  const std::vector<Event> expected = {{102, 25}, {100, 38}, {103, 34}, {101, 14}};
  EXPECT_EQ(g_calls, expected);
}

TEST_F(Audiogauge, GainAndThresholdsShapeTheEvents) {
  EXPECT_EQ(lib_.SetLevelVal(10.5f), 0);
  EXPECT_EQ(lib_.SetLevelVal(0.0f), 0);
  EXPECT_EQ(lib_.SetLevelVal(-2.0f), 0);
  EXPECT_EQ(lib_.SetLevelVal(10.0f), 1);
  EXPECT_EQ(lib_.SetLevelVal(2.0f), 1);
  EXPECT_FLOAT_EQ(lib_.GetLevelVal(), 2.0f);
  // Only the fields named by the mask count, so the zeros here are ignored: 40 is held against the
  // LevelHigh of 35 already set.
  const LevelEventValues refused{0, 40, 0, 0};
  EXPECT_EQ(lib_.SetEventValue(&refused, 2), 0);  // LevelLow above LevelHigh
  const LevelEventValues raised{0, 0, 60, 0};
  EXPECT_EQ(lib_.SetEventValue(&raised, 4), 1);
  LevelEventValues now{};
  ASSERT_EQ(lib_.GetEventValue(&now), 1);
  EXPECT_EQ(now.LevelLow, 20);
  EXPECT_EQ(now.LevelHigh, 60);
  Listen({40, 40, 40});  // scaled to 80: 26, 44, 56, then into the middle zone only
  // 44 and 56 would be loud under the default LevelHigh of 35; under 60 they stay in the middle,
  // so the one event is the rise at 26.
  EXPECT_EQ(g_calls, (std::vector<Event>{{102, 26}}));
}

// The return value tells whether the call changed anything, so a second start or stop gives 0, and
// neither is an error worth a box.
TEST_F(Audiogauge, MonitorChangesStateOnlyOnce) {
  UseInput(BlocksWithPeaks({0}));
  EXPECT_EQ(lib_.Monitor(1), 1);
  EXPECT_EQ(lib_.Monitor(1), 0);
  EXPECT_EQ(lib_.Monitor(0), 1);
  EXPECT_EQ(lib_.Monitor(0), 0);
  EXPECT_EQ(g_boxes, 0);
}

TEST_F(Audiogauge, NoDeviceFailsWithoutABox) {
  // With no device found the start ends before anything is opened, and so before there is an error
  // text to show.
  ScopedEnv none("LUMO_WAVEIN", "none");
  EXPECT_EQ(lib_.Monitor(1), 0);
  EXPECT_EQ(lib_.Monitor(0), 0);
  EXPECT_EQ(g_boxes, 0);
}

TEST_F(Audiogauge, ADeviceThatWillNotOpenFailsWithItsErrorText) {
  // Here a device is found but opening it fails, which is the case that shows a box, and exactly
  // one.
  ScopedEnv broken("LUMO_WAVEIN", ("file:" + (dir_.path() / "missing.wav").string()).c_str());
  EXPECT_EQ(lib_.Monitor(1), 0);
  EXPECT_EQ(g_boxes, 1);
  EXPECT_FALSE(g_boxText.empty());
  EXPECT_EQ(lib_.Monitor(0), 0);
}

TEST_F(Audiogauge, BuffersThatCannotBeHadFailTheStart) {
  UseInput(BlocksWithPeaks({0}));
  // The refused start must leave nothing half open, which the successful start after it shows.
  lumo::base::FailNextAllocations(1);
  EXPECT_EQ(lib_.Monitor(1), 0);
  lumo::base::FailNextAllocations(0);
  EXPECT_EQ(lib_.Monitor(1), 1);
  EXPECT_EQ(lib_.Monitor(0), 1);
}

// Nothing pumps messages between the two starts here, so the loud buffers' messages can still be
// waiting when the second begins. They carry the earlier start's number, and ReturnedBuffer
// refuses them.
TEST_F(Audiogauge, BlocksOfAnEarlierStartAreNotCountedAfterARestart) {
  UseInput(BlocksWithPeaks(std::vector<int>(10, 128)));
  ASSERT_EQ(lib_.Monitor(1), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the loud buffers are handed back
  ASSERT_EQ(lib_.Monitor(0), 1);
  UseInput(BlocksWithPeaks(std::vector<int>(10, 0)));
  ASSERT_EQ(lib_.Monitor(1), 1);
  PumpUntilInputsDrained();
  EXPECT_EQ(lib_.Monitor(0), 1);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(Audiogauge, CreateWithDefaultPositionFillsTheParentsClientArea) {
  // The default position makes the meter take the parent's size, so the 5 by 5 given here must be
  // ignored.
  HWND meter = lib_.CreateLevelMeter(parent_, 0, WS_CHILD | WS_VISIBLE, CW_USEDEFAULT,
                                     CW_USEDEFAULT, 5, 5, 0);
  ASSERT_NE(meter, nullptr);
  RECT parentClient, meterRect;
  GetClientRect(parent_, &parentClient);
  GetWindowRect(meter, &meterRect);
  EXPECT_EQ(meterRect.right - meterRect.left, parentClient.right);
  EXPECT_EQ(meterRect.bottom - meterRect.top, parentClient.bottom);
  char name[64];
  GetClassNameA(meter, name, sizeof name);
  EXPECT_STREQ(name, "AUDIOGAUGE_32");
  EXPECT_EQ(GetWindowTextLengthA(meter), 0);
  EXPECT_EQ(GetParent(meter), parent_);
  EXPECT_EQ(lib_.InitLevelMeter(), 1);
}

TEST_F(Audiogauge, DestroyingTheMeterWindowStopsMonitoring) {
  HWND meter = lib_.CreateLevelMeter(parent_, 0, WS_CHILD | WS_VISIBLE, 0, 0, 150, 15, 0);
  ASSERT_NE(meter, nullptr);
  UseInput(BlocksWithPeaks({0}));
  ASSERT_EQ(lib_.Monitor(1), 1);
  // Destroyed directly and not through the export, as happens when a parent window goes away; the
  // 0 below shows that monitoring had already ended.
  DestroyWindow(meter);
  EXPECT_EQ(lib_.Monitor(0), 0);
  // A new meter works as the first did.
  ASSERT_NE(lib_.CreateLevelMeter(parent_, 0, WS_CHILD, 0, 0, 150, 15, 0), nullptr);
  EXPECT_EQ(lib_.Monitor(1), 1);
  EXPECT_EQ(lib_.Monitor(0), 1);
}

// Adds reading back what the meter painted, on a meter 150 pixels wide and 15 high.
class MeterPixels : public Audiogauge {
 protected:
  COLORREF At(int x) {
    HDC dc = GetDC(meter_);
    // Row 7 is the middle of the 15 rows, 0 to 14.
    const COLORREF colour = GetPixel(dc, x, 7);
    ReleaseDC(meter_, dc);
    return colour;
  }
  HWND meter_ = nullptr;
};

TEST_F(MeterPixels, TheBarShowsTheZonesAndLeavesNoTailWhenItShrinks) {
  meter_ = lib_.CreateLevelMeter(parent_, 0, WS_CHILD | WS_VISIBLE, 10, 10, 150, 15, 0);
  ASSERT_NE(meter_, nullptr);
  const COLORREF background = GetSysColor(COLOR_SCROLLBAR);
  // The bounds agree with level * 150 / 127 rounded down: LevelLow 20 gives 23, LevelHigh 35 gives
  // 41 and level 42 gives 49. The pixels are read on both sides of each bound.
  Listen({128});  // level 42 on 150 pixels: green to 23, yellow to 41, red to 49
  const std::pair<int, COLORREF> loud[] = {{0, kGreen},      {22, kGreen},     {23, kYellow},
                                           {40, kYellow},    {41, kRed},       {48, kRed},
                                           {49, background}, {149, background}};
  for (const auto& [x, colour] : loud) EXPECT_EQ(At(x), colour) << x;

  // The level goes 42, 28, 18, and 18 * 150 / 127 gives 21. Pixels 30 and 45 were yellow and red
  // before, so they show whether the old bar was erased.
  Listen({0, 0});  // level 18: green to 21, the rest erased
  const std::pair<int, COLORREF> quiet[] = {
      {0, kGreen}, {20, kGreen}, {21, background}, {30, background}, {45, background}};
  for (const auto& [x, colour] : quiet) EXPECT_EQ(At(x), colour) << x;
}

TEST_F(Audiogauge, TheTickReportsThePaceOfLevelBlocksToTheParent) {
  // Time moves only by Advance in this test, so each tick covers a known number of blocks.
  lumo::base::TestClock clock(5000, SYSTEMTIME{2001, 5, 0, 14, 12, 0, 0, 0});
  ASSERT_NE(lib_.CreateLevelMeter(parent_, 0, WS_CHILD, 0, 0, 150, 15, 0), nullptr);
  ASSERT_EQ(lib_.SetCallBackMessage(parent_, kNotification), 1);
  EXPECT_EQ(lib_.ShatDownSampling(), 0);
  ASSERT_EQ(lib_.SetupSampling(), 1);
  EXPECT_EQ(lib_.SetupSampling(), 0);
  clock.Advance(1000);  // a first tick clears what earlier tests counted
  PumpUntilInputsDrained();

  struct Case {
    int blocks;
    std::vector<WPARAM> notified;
  };
  // 50 and 65 are the ends of the pace that passes without a message; 49 and 20 report 200 for too
  // few blocks, 70 reports 201 for too many. The blocks are silent so that no zone event mixes
  // into the notifications.
  const Case cases[] = {{20, {200}}, {70, {201}}, {55, {}}, {50, {}}, {65, {}}, {49, {200}}};
  for (const Case& c : cases) {
    g_notifications.clear();
    Listen(std::vector<int>(c.blocks, 0));
    clock.Advance(1000);
    PumpUntilInputsDrained();
    EXPECT_EQ(lib_.GetSamplingRate(), c.blocks);
    EXPECT_EQ(g_notifications, c.notified) << c.blocks;
  }
  EXPECT_EQ(lib_.ShatDownSampling(), 1);
  EXPECT_EQ(lib_.ShatDownSampling(), 0);
}

TEST_F(Audiogauge, PrivateMessagesDriveTheMeterToo) {
  HWND meter = lib_.CreateLevelMeter(parent_, 0, WS_CHILD, 0, 0, 150, 15, 0);
  ASSERT_NE(meter, nullptr);
  LevelEventValues v{};
  // Where SetEventValue refuses an unordered value, these messages move it to the nearest allowed
  // one: 50 becomes 35.
  EXPECT_EQ(SendMessageA(meter, 0x404, 50, 0), 1);  // LevelLow held to LevelHigh
  lib_.GetEventValue(&v);
  EXPECT_EQ(v.LevelLow, 35);
  EXPECT_EQ(SendMessageA(meter, 0x405, 10, 0), 1);  // LevelHigh raised to LevelLow
  lib_.GetEventValue(&v);
  EXPECT_EQ(v.LevelHigh, 35);
  EXPECT_EQ(SendMessageA(meter, 0x405, 500, 0), 1);  // and cut to LevelMax
  lib_.GetEventValue(&v);
  EXPECT_EQ(v.LevelHigh, 127);
  EXPECT_EQ(SendMessageA(meter, 0x404, 20, 0), 1);
  // The low word is LevelMax and the high word LevelMin. LevelHigh stays at 127, above the new
  // LevelMax of 100.
  EXPECT_EQ(SendMessageA(meter, 0x400, 0, MAKELPARAM(100, 5)), 1);
  lib_.GetEventValue(&v);
  EXPECT_EQ(v.LevelMin, 5);
  EXPECT_EQ(v.LevelMax, 100);
  EXPECT_EQ(SendMessageA(meter, 0x401, 0, 0), 1);

  UseInput(BlocksWithPeaks({0}));
  // 1 starts and 0 stops, with the same answers on a repeated call as the Monitor export gives.
  EXPECT_EQ(SendMessageA(meter, 0x403, 1, 0), 1);
  EXPECT_EQ(SendMessageA(meter, 0x403, 1, 0), 0);
  EXPECT_EQ(SendMessageA(meter, 0x403, 0, 0), 1);
  EXPECT_EQ(SendMessageA(meter, 0x403, 0, 0), 0);
  // The sampling exports give no way to ask whether the tick runs, so it is seen from stopping it:
  // 1 after 0x406, 0 after 0x407.
  SendMessageA(meter, 0x406, 0, 0);
  EXPECT_EQ(lib_.ShatDownSampling(), 1);
  SendMessageA(meter, 0x406, 0, 0);
  SendMessageA(meter, 0x407, 0, 0);
  EXPECT_EQ(lib_.ShatDownSampling(), 0);
  EXPECT_EQ(SendMessageA(meter, 0x408, 0, 0), lib_.GetSamplingRate());

  // A range with no width paints nothing and breaks nothing.
  EXPECT_EQ(SendMessageA(meter, 0x400, 0, MAKELPARAM(5, 5)), 1);
  // The meter was created hidden and has to be visible before its pixels can be read.
  ShowWindow(meter, SW_SHOW);
  Listen({128});
  HDC dc = GetDC(meter);
  EXPECT_EQ(GetPixel(dc, 0, 7), GetSysColor(COLOR_SCROLLBAR));
  ReleaseDC(meter, dc);
}

TEST_F(Audiogauge, BadInputIsRefusedAndChangesNothing) {
  EXPECT_EQ(lib_.SetEventValue(nullptr, 15), 0);
  EXPECT_EQ(lib_.GetEventValue(nullptr), 0);
  ASSERT_EQ(lib_.SetCallBackMessage(parent_, kNotification), 1);
  // A window destroyed at once leaves a handle that no longer names a window, to be refused as a
  // callback target and as a parent.
  HWND dead = CreateWindowExA(0, "AudiogaugeTestParent", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
  DestroyWindow(dead);
  // Uses another message number, so had this call taken effect the notification expected below
  // would not arrive.
  EXPECT_EQ(lib_.SetCallBackMessage(dead, kNotification + 1), 0);
  EXPECT_EQ(lib_.CreateLevelMeter(dead, 0, WS_CHILD, 0, 0, 10, 10, 0), nullptr);
  EXPECT_EQ(lib_.CreateLevelMeter(nullptr, 0, WS_CHILD, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0),
            nullptr);
  Listen({128});  // the earlier callback window still hears
  EXPECT_EQ(g_notifications, (std::vector<WPARAM>{100}));

  EXPECT_EQ(lib_.SetCallBackMessage(nullptr, 0), 1);
  EXPECT_EQ(lib_.SetCallBackProc(nullptr, 0), 1);
  g_notifications.clear();
  g_calls.clear();
  // The level falls from 42 through 28 to 18 and 12, crossing into the middle and into quiet. With
  // the callbacks still set this would give two events, so the silence shows that null removed
  // them.
  Listen({0, 0, 0});
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(g_notifications.empty());
  EXPECT_EQ(lib_.DestroyLevelMeter(), 1);
  // Destroying with no meter left also succeeds, which SetUp relies on before the first meter
  // exists.
  EXPECT_EQ(lib_.DestroyLevelMeter(), 1);
}

}  // namespace
}  // namespace lumo::levelmeter::test
