// The countdown on the test clock: what the window is told each second, the sounds played on
// the timer thread, the picture at the end, and a cancel that leaves no picture.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/modules.h"
#include "platform/media/play_sound.h"
#include "platform/ui/message.h"
#include "tests/support/staged_library.h"
#include "twain/self_timer.h"
#include "twain/self_timer_resources.h"

namespace lumo::twain {
namespace {

// Calls and texts go into one list, so a test can check their order against each other as well as
// their content.
class RecordingWindow : public CountdownWindow {
 public:
  void EnterCountdownLook() override { events.push_back("enter"); }
  void ShowCountdownText(const char* text) override { events.push_back(text); }
  void TakePicture() override { events.push_back("picture"); }
  void LeaveCountdownLook() override { events.push_back("leave"); }
  std::vector<std::string> events;
};

// Sounds by their length, as the timer thread plays them.
struct PlayedSounds {
  // Record runs on the timer thread while the test reads from its own, so both take this lock.
  std::mutex lock;
  std::vector<size_t> samples;
  static void Record(const lumo::media::PlayedSound& sound, void* context) {
    auto* self = static_cast<PlayedSounds*>(context);
    std::lock_guard guard(self->lock);
    self->samples.push_back(sound.size);
  }
  std::vector<size_t> Taken() {
    std::lock_guard guard(lock);
    return samples;
  }
};

// Runs on real time, not on the test clock. The short sleep lets the timer thread post its
// messages, which are then dispatched here on the test's thread.
void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Handles messages until the window has been told `count` things; bounded in real time.
bool PumpUntil(const RecordingWindow& window, size_t count) {
  // At most 1000 rounds of 5 ms, so a countdown that gets stuck fails after about five seconds
  // instead of hanging.
  for (int i = 0; i < 1000 && window.events.size() < count; ++i) {
    PumpFor(std::chrono::milliseconds(5));
  }
  return window.events.size() >= count;
}

class SelfTimerTest : public testing::Test {
 protected:
  void SetUp() override { lumo::media::SetSoundObserver(&PlayedSounds::Record, &sounds_); }
  // Takes the observer away before sounds_ is destroyed, since it holds that address.
  void TearDown() override { lumo::media::SetSoundObserver(nullptr, nullptr); }

  // One second of the countdown, and whatever it hands the window.
  void Second(size_t expectedEvents) {
    // expectedEvents is the total since the window was made, not the number this second adds.
    clock_.Advance(1000);
    ASSERT_TRUE(PumpUntil(window_, expectedEvents)) << window_.events.size();
  }

  lumo::test::StagedLibrary source_{"twain_32/Lumo32.ds"};
  lumo::base::TestClock clock_{5000, SYSTEMTIME{1998, 2, 0, 12, 11, 48, 55, 0}};
  PlayedSounds sounds_;
  RecordingWindow window_;
};

TEST_F(SelfTimerTest, WaitThreeCountsThreeTwoOneAndTakesThePictureOnTheFourthTick) {
  SelfTimer timer(window_, source_.module());
  timer.set_on(true);
  timer.set_wait(3);
  ASSERT_TRUE(timer.Press());
  EXPECT_TRUE(timer.running());
  EXPECT_EQ(window_.events, (std::vector<std::string>{"enter"}));
  // One millisecond short of the first tick. The real-time wait gives a tick that came too early
  // the chance to show itself.
  clock_.Advance(999);
  PumpFor(std::chrono::milliseconds(60));
  EXPECT_EQ(window_.events.size(), 1u) << "nothing before the first second";

  clock_.Advance(1);
  ASSERT_TRUE(PumpUntil(window_, 2));
  Second(3);
  Second(4);
  EXPECT_TRUE(timer.running());
  // The fourth tick brings two events, the picture and the return to the normal look, so the total
  // goes from 4 to 6.
  Second(6);
  EXPECT_EQ(window_.events,
            (std::vector<std::string>{"enter", "Remain 3 sec...  ", "Remain 2 sec...  ",
                                      "Remain 1 sec...  ", "picture", "leave"}));
  EXPECT_FALSE(timer.running());
  // One tick sound for each number shown, then the shutter for the picture.
  EXPECT_EQ(sounds_.Taken(),
            (std::vector<size_t>{kTickSamples, kTickSamples, kTickSamples, kShutterSamples}));
  // The timer is gone: later seconds bring nothing.
  clock_.Advance(5000);
  PumpFor(std::chrono::milliseconds(60));
  EXPECT_EQ(window_.events.size(), 6u);
}

TEST_F(SelfTimerTest, WithoutSoundAssistTheCountdownIsSilent) {
  SelfTimer timer(window_, source_.module());
  timer.set_on(true);
  timer.set_wait(12);
  timer.set_sound_assist(false);
  ASSERT_TRUE(timer.Press());
  clock_.Advance(13000);  // the timer fell behind: every tick still comes, in order
  // Twelve numbers and the picture take 13 ticks. With "enter" at the start and "leave" at the end
  // that makes 15 events.
  ASSERT_TRUE(PumpUntil(window_, 15));
  EXPECT_EQ(window_.events[1], "Remain 12 sec...  ");
  EXPECT_EQ(window_.events[12], "Remain 1 sec...  ");
  EXPECT_EQ(window_.events[13], "picture");
  EXPECT_EQ(window_.events[14], "leave");
  EXPECT_TRUE(sounds_.Taken().empty());
}

TEST_F(SelfTimerTest, PressingAgainCancelsWithoutAPictureAndLaterTicksAreIgnored) {
  SelfTimer timer(window_, source_.module());
  timer.set_on(true);
  timer.set_wait(5);
  ASSERT_TRUE(timer.Press());
  Second(2);
  // The same call that starts a countdown ends a running one. The window gets "leave" but no
  // "picture".
  ASSERT_TRUE(timer.Press());
  EXPECT_FALSE(timer.running());
  EXPECT_EQ(window_.events, (std::vector<std::string>{"enter", "Remain 5 sec...  ", "leave"}));
  clock_.Advance(10000);
  PumpFor(std::chrono::milliseconds(60));
  EXPECT_EQ(window_.events.size(), 3u);

  // A new countdown starts from the full wait.
  ASSERT_TRUE(timer.Press());
  // Three events are left from the cancelled run; "enter" and the first number make five.
  Second(5);
  EXPECT_EQ(window_.events.back(), "Remain 5 sec...  ");
  timer.Cancel();
  EXPECT_EQ(window_.events.back(), "leave");
}

TEST_F(SelfTimerTest, WaitOutsideItsRangeBecomesThree) {
  SelfTimer timer(window_, source_.module());
  // 2 and 13 lie just outside the range of 3 to 12. 1000 does not fit in a byte, so it also covers
  // a wait too large for the stored setting's type.
  for (const uint32_t wait : {0u, 2u, 13u, 255u, 1000u}) {
    timer.set_wait(wait);
    EXPECT_EQ(timer.wait(), 3) << wait;
  }
  timer.set_wait(12);
  EXPECT_EQ(timer.wait(), 12);
}

TEST_F(SelfTimerTest, DestroyedWhileCountingDownStopsItsTimer) {
  {
    SelfTimer timer(window_, source_.module());
    timer.set_on(true);
    ASSERT_TRUE(timer.Press());
  }
  clock_.Advance(10000);
  PumpFor(std::chrono::milliseconds(60));
  // The destructor stops the ticks without telling the window anything, so there is not even a
  // "leave".
  EXPECT_EQ(window_.events, (std::vector<std::string>{"enter"}));
}

TEST(FillCount, ReplacesOnlyTheFirstNumber) {
  EXPECT_EQ(FillCount("Remain %d sec...  ", 7), "Remain 7 sec...  ");
  EXPECT_EQ(FillCount("%ds", 12), "12s");
  // Only the first %d is filled in. Other format marks stay as they are, so the text is never run
  // through a printf with arguments missing.
  EXPECT_EQ(FillCount("%s %d %d", 1), "%s 1 %d");
  EXPECT_EQ(FillCount("none", 1), "none");
}

}  // namespace
}  // namespace lumo::twain
