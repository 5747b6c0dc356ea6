/*
 * Checks PlaySoundA and Beep without sound hardware. The fixture switches output off and registers
 * a Heard as the observer, which is told of a sound before any device is tried. The tests can
 * therefore compare recorded formats and samples, and refused calls must leave the record empty.
 */
#include "platform/media/play_sound.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "platform/base/message_box.h"
#include "platform/media/tests/wav_writer.h"
#include "tests/support/scoped_env.h"

namespace lumo::media {
namespace {

struct Heard {
  std::mutex mutex;
  std::vector<PlayedSound> sounds;
  std::vector<std::vector<BYTE>> samples;

  static void Observe(const PlayedSound& sound, void* context) {
    auto* self = static_cast<Heard*>(context);
    std::lock_guard lock(self->mutex);
    self->sounds.push_back(sound);
    // Copied because the samples are valid only during the call; the data pointers kept in
    // `sounds` must not be followed later.
    self->samples.emplace_back(sound.data, sound.data + sound.size);
  }
};

class PlaySound : public testing::Test {
 protected:
  PlaySound() { SetSoundObserver(Heard::Observe, &heard_); }
  // Runs before heard_ is destroyed, so no later sound can reach a dead recorder.
  ~PlaySound() override { SetSoundObserver(nullptr, nullptr); }

  lumo::test::ScopedEnv silent_{"LUMO_WAVEOUT", "none"};
  Heard heard_;
};

HMODULE SoundModule() {
  static HMODULE module =
      LoadLibraryA((lumo::test::StageDir() / "lib/lumo/test_modules/MEDIASND.DLL").c_str());
  return module;
}

TEST_F(PlaySound, PlaysAWaveResourceOfAModuleWithoutADevice) {
  ASSERT_NE(SoundModule(), nullptr);
  EXPECT_TRUE(PlaySoundA(MAKEINTRESOURCEA(109), SoundModule(), SND_RESOURCE | SND_SYNC));
  // A synchronous sound is observed on this thread before PlaySoundA returns, so no lock is needed
  // to read the record.
  ASSERT_EQ(heard_.sounds.size(), 1u);
  EXPECT_EQ(heard_.sounds[0].channels, 1);
  EXPECT_EQ(heard_.sounds[0].bitsPerSample, 8);
  EXPECT_EQ(heard_.sounds[0].samplesPerSec, 11025u);
  EXPECT_EQ(heard_.samples[0], (std::vector<BYTE>{0, 64, 128, 192, 255}));
}

TEST_F(PlaySound, RefusesWhatIsNotAPlayableSound) {
  ASSERT_NE(SoundModule(), nullptr);
  EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCEA(999), SoundModule(), SND_RESOURCE));  // no such sound
  EXPECT_FALSE(PlaySoundA(MAKEINTRESOURCEA(110), SoundModule(), SND_RESOURCE));  // not a WAV
  EXPECT_FALSE(PlaySoundA("tick.wav", nullptr, SND_FILENAME));
  const char notRiff[] = "this is no sound at all";
  EXPECT_FALSE(PlaySoundA(notRiff, nullptr, SND_MEMORY));
  EXPECT_TRUE(heard_.sounds.empty());
}

TEST_F(PlaySound, PlaysAMemoryImageInTheBackgroundAndStops) {
  const std::vector<uint8_t> image = test::MakeWavImage({1, 2, 3, 4}, 2, 16, 22050);
  EXPECT_TRUE(PlaySoundA(reinterpret_cast<LPCSTR>(image.data()), nullptr, SND_MEMORY | SND_ASYNC));
  // The background thread calls the observer before it looks at the stop flag, so the sound is
  // recorded even when it is stopped at once.
  EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));  // waits for the background sound to end
  std::lock_guard lock(heard_.mutex);
  ASSERT_EQ(heard_.sounds.size(), 1u);
  EXPECT_EQ(heard_.sounds[0].channels, 2);
  EXPECT_EQ(heard_.sounds[0].bitsPerSample, 16);
  EXPECT_EQ(heard_.samples[0], (std::vector<BYTE>{1, 2, 3, 4}));
}

TEST_F(PlaySound, BeepIsASquareWaveOfTheGivenLength) {
  EXPECT_TRUE(Beep(1000, 100));
  ASSERT_EQ(heard_.sounds.size(), 1u);
  const std::vector<BYTE>& beep = heard_.samples[0];
  // 11025 * 100 / 1000 is 1102.5, cut to 1102.
  ASSERT_EQ(beep.size(), 1102u);  // 100 ms at 11025 Hz
  // 2000 half-waves a second: the level turns every 5.5 samples.
  int turns = 0;
  for (size_t i = 1; i < beep.size(); ++i) turns += beep[i] != beep[i - 1];
  // The last sample, 1101, lies in half-wave 1101 * 2000 / 11025 = 199, counted from 0, which
  // makes 199 turns.
  EXPECT_NEAR(turns, 200, 1);
  // Beep accepts 37 to 32767 Hz; these two calls lie on either side.
  EXPECT_FALSE(Beep(10, 100));
  EXPECT_FALSE(Beep(40000, 100));
}

}  // namespace
}  // namespace lumo::media
