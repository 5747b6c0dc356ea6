// The sound reaction with the real level meter listening to generated WAV files: loud then quiet
// presses the Take-picture button once; steady sound of any level never does.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "levelmeter/audiogauge.h"
#include "platform/base/clock.h"
#include "platform/media/tests/input_pump.h"
#include "platform/media/tests/wav_writer.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "tests/support/scoped_env.h"
#include "twain/sound_reaction.h"

namespace lumo::twain {
namespace {

using lumo::media::test::BlocksWithPeaks;
using lumo::media::test::PumpUntilInputsDrained;
using lumo::test::ScopedEnv;
using lumo::test::TempDir;

// These match the places SetUp gives the status text: x 185 is 520 - 335 and y 250 is 270 - 20.
// The window is a bare WS_POPUP without caption or border, so its client area has the full window
// size.
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 270;

// The fixture is itself the PreviewControl handed to the reaction, so requests for a preview rate
// end up in rates_. It also stands behind the main window's procedure, which feeds meter
// notifications to the reaction and counts button presses as shots.
class SoundReactionTest : public testing::Test, public PreviewControl {
 protected:
  void SetUp() override {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &SoundReactionTest::MainProc;
    wc.lpszClassName = "SoundReactionTestMain";
    // The result is not checked: each test registers the same class name again, and after the
    // first time the existing registration stays in use.
    RegisterClassA(&wc);
    main_ = CreateWindowExA(0, wc.lpszClassName, "main", WS_POPUP | WS_VISIBLE, 0, 0, kClientWidth,
                            kClientHeight, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(main_, nullptr);
    // Until this is set, MainProc finds a null pointer and leaves messages to DefWindowProcA, so
    // those sent during window creation never touch the fixture.
    SetWindowLongPtrA(main_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    for (const int id : {kTakePictureButton, kSoundReactionButton, kSoundSettingsButton}) {
      CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 20, 20, main_,
                      reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    CreateWindowExA(0, "STATIC", "Capture Enable", WS_CHILD | WS_VISIBLE, 185, 250, 150, 15, main_,
                    reinterpret_cast<HMENU>(static_cast<intptr_t>(kStatusText)), nullptr, nullptr);
    reaction_.emplace(main_, *this);
    // Eight silent blocks are the input until the test chooses its own, so LUMO_WAVEIN names an
    // existing file from here on.
    UseInput(BlocksWithPeaks(std::vector<int>(8, 0)));
  }
  void TearDown() override {
    // The reaction was built on main_, so it goes first, while its window still exists.
    reaction_.reset();
    DestroyWindow(main_);
  }

  void SetPreviewRate(UINT milliseconds) override { rates_.push_back(milliseconds); }

  static LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<SoundReactionTest*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr && message == kLevelMeterNotification) {
      self->reaction_->OnNotification(wParam);
      return 0;
    }
    if (self != nullptr && message == WM_COMMAND && LOWORD(wParam) == kTakePictureButton) {
      // A shot counts when the press arrives as WM_COMMAND at the main window, so the whole way
      // from sound to button is tested.
      ++self->shots_;
      // The room is quiet after the shot; listening resumes as the main window resumes it.
      self->UseInput(BlocksWithPeaks(std::vector<int>(30, 0)));
      // The quiet file is already named when listening resumes here. In the other order
      // PictureTaken would run while LUMO_WAVEIN still named the loud recording.
      self->reaction_->PictureTaken();
      return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  // Each call writes a new file (input0.wav, input1.wav and so on), so a recording that may still
  // be read is not overwritten.
  void UseInput(const std::vector<uint8_t>& samples) {
    const auto path = dir_.path() / ("input" + std::to_string(files_++) + ".wav");
    lumo::media::test::WriteWavFile(path, samples);
    // The old setting ends before the new one begins, so the two scopes do not overlap.
    input_.reset();
    input_.emplace("LUMO_WAVEIN", ("file:" + path.string()).c_str());
  }

  // Sound reaction on while the microphone hears `peaks`, one 128-sample block each.
  void Hear(const std::vector<int>& peaks) {
    // The input is named before Toggle, which starts the listening.
    UseInput(BlocksWithPeaks(peaks));
    reaction_->Toggle();
    // A failed ASSERT leaves only this helper; the calling test goes on to its own expectations.
    ASSERT_TRUE(reaction_->on());
    PumpUntilInputsDrained();
  }

  HWND Control(int id) const { return GetDlgItem(main_, id); }

  // The meter's pace check would find the fast input's blocks too few whenever a test outlasts
  // its period; the tests give the rate codes themselves.
  lumo::base::TestClock clock_{5000, SYSTEMTIME{1998, 2, 0, 12, 11, 48, 55, 0}};
  // Declared before input_ and reaction_, so it is destroyed after them and the recordings outlive
  // what names or reads them.
  TempDir dir_;
  int files_ = 0;
  std::optional<ScopedEnv> input_;
  HWND main_ = nullptr;
  std::optional<SoundReaction> reaction_;
  std::vector<UINT> rates_;
  int shots_ = 0;
};

// Expands runs of {peak, blocks} in order: {{0, 2}, {128, 3}} becomes 0, 0, 128, 128, 128.
std::vector<int> Repeated(std::initializer_list<std::pair<int, int>> runs) {
  std::vector<int> peaks;
  for (const auto& [peak, blocks] : runs) peaks.insert(peaks.end(), blocks, peak);
  return peaks;
}

TEST_F(SoundReactionTest, LoudThenQuietTakesOnePictureAndListensAgain) {
  // The loud blocks arm the reaction and the silence after them fires it. The shot swaps in thirty
  // silent blocks, which must not fire a second one.
  Hear(Repeated({{0, 10}, {128, 4}, {0, 30}}));
  EXPECT_EQ(shots_, 1);
  EXPECT_FALSE(reaction_->armed());
  // The result is read as the state before the call, so 1 means that the meter was monitoring
  // until now.
  EXPECT_EQ(lmMonitor(0), 1) << "monitoring resumed after the picture";
}

// `name` becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct SteadySound {
  const char* name;
  std::vector<int> peaks;
};

class SteadySoundTest : public SoundReactionTest,
                        public testing::WithParamInterface<SteadySound> {};

TEST_P(SteadySoundTest, NeverTakesAPicture) {
  Hear(GetParam().peaks);
  EXPECT_EQ(shots_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SteadySoundTest,
    testing::Values(SteadySound{"silence", Repeated({{0, 60}})},
                    SteadySound{"steady_loud_noise", Repeated({{0, 5}, {90, 60}})},
                    SteadySound{"steady_middle_noise", Repeated({{27, 60}})},
                    // Into red, then back only to yellow: the shot waits for green.
                    SteadySound{"loud_then_yellow", Repeated({{0, 5}, {128, 4}, {27, 60}})}),
    [](const testing::TestParamInfo<SteadySound>& info) { return info.param.name; });

TEST_F(SoundReactionTest, SwitchingOnPutsTheMeterAtTheStatusTextAndOffPutsItBack) {
  Hear(Repeated({{0, 4}}));
  ASSERT_NE(reaction_->meter(), nullptr);
  RECT meter{};
  GetWindowRect(reaction_->meter(), &meter);
  POINT corner{meter.left, meter.top};
  ScreenToClient(main_, &corner);
  RECT client{};
  GetClientRect(main_, &client);
  // 520 - 335 = 185 and 270 - 20 = 250: the meter takes over the place and the 150 x 15 size of
  // the status text it hides.
  EXPECT_EQ(corner.x, client.right - 335);
  EXPECT_EQ(corner.y, client.bottom - 20);
  EXPECT_EQ(meter.right - meter.left, 150);
  EXPECT_EQ(meter.bottom - meter.top, 15);
  EXPECT_FALSE(IsWindowVisible(Control(kStatusText)));
  EXPECT_FALSE(IsWindowEnabled(Control(kSoundSettingsButton)));
  EXPECT_TRUE(SendMessageA(Control(kSoundReactionButton), BM_GETSTATE, 0, 0) & BST_PUSHED);
  EXPECT_EQ(GetFocus(), Control(kTakePictureButton));

  reaction_->Toggle();
  EXPECT_FALSE(reaction_->on());
  EXPECT_EQ(reaction_->meter(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Control(kStatusText)));
  EXPECT_TRUE(IsWindowEnabled(Control(kSoundSettingsButton)));
  EXPECT_FALSE(SendMessageA(Control(kSoundReactionButton), BM_GETSTATE, 0, 0) & BST_PUSHED);
  // The single request comes from switching off; the rate test below starts with the same kind of
  // Hear and finds no request before its own codes.
  EXPECT_EQ(rates_, (std::vector<UINT>{100}));
  EXPECT_EQ(lmMonitor(0), 0) << "the meter stopped listening with its window";
}

TEST_F(SoundReactionTest, TheCountdownHidesTheMeterAndStopsListening) {
  Hear(Repeated({{0, 4}}));
  reaction_->CountdownStarting();
  EXPECT_FALSE(IsWindowVisible(reaction_->meter()));
  EXPECT_TRUE(IsWindowVisible(Control(kStatusText)));
  EXPECT_EQ(lmMonitor(0), 0) << "already stopped";
  EXPECT_EQ(lmShatDownSampling(), 0) << "rate checks already stopped";
  reaction_->CountdownEnded();
  EXPECT_TRUE(IsWindowVisible(reaction_->meter()));
  EXPECT_FALSE(IsWindowVisible(Control(kStatusText)));
  EXPECT_EQ(lmShatDownSampling(), 1) << "rate checks resumed";

  reaction_->TransferStarting();
  EXPECT_FALSE(IsWindowVisible(reaction_->meter()));
  EXPECT_EQ(lmMonitor(0), 0);
  reaction_->TransferFinished();
  EXPECT_TRUE(IsWindowVisible(reaction_->meter()));
  EXPECT_EQ(lmMonitor(0), 1);
}

TEST_F(SoundReactionTest, RateCodesSlowThePreviewDownAndSpeedItUpToNoLessThan100) {
  Hear(Repeated({{0, 4}}));
  // From 100, code 200 adds 100 and 201 takes 100 off: 200, 300, 200, 100. The third 201 asks for
  // 100 again instead of going to 0, and 102 and 103 ask for nothing.
  for (const WPARAM code : {200, 200, 201, 201, 201, 102, 103}) reaction_->OnNotification(code);
  EXPECT_EQ(rates_, (std::vector<UINT>{200, 300, 200, 100, 100}));
  EXPECT_EQ(reaction_->preview_rate(), 100u);
}

TEST_F(SoundReactionTest, QuietWithoutLoudFirstDoesNotFire) {
  Hear(Repeated({{0, 4}}));
  // Code 101 fires only when armed. 100 arms, and 103 neither fires nor disarms, so the last 101
  // gives the one shot.
  reaction_->OnNotification(101);
  reaction_->OnNotification(102);
  reaction_->OnNotification(101);
  PumpUntilInputsDrained();
  EXPECT_EQ(shots_, 0);
  reaction_->OnNotification(100);
  EXPECT_TRUE(reaction_->armed());
  reaction_->OnNotification(103);
  EXPECT_TRUE(reaction_->armed());
  reaction_->OnNotification(101);
  PumpUntilInputsDrained();
  EXPECT_EQ(shots_, 1);
}

}  // namespace
}  // namespace lumo::twain
