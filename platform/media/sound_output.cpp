/*
 * Renders WAV images to an ALSA device, in the calling thread or on a background thread owned by
 * the one Player. PlayWav first stops and joins any background sound, then the image goes to the
 * observer and on to Render. The player's mutex guards the current background sound, while the
 * observer slot has a mutex of its own. A background sound is stopped through an atomic flag that
 * Render checks between writes.
 */
#include "platform/media/sound_output.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/alsa_quiet.h"

namespace lumo::media {
namespace {

constexpr unsigned kLatencyMicroseconds = 100000;
constexpr int kWaitMilliseconds = 20;

struct ObserverSlot {
  std::mutex mutex;
  SoundObserver observer = nullptr;
  void* context = nullptr;
};

ObserverSlot& Observer() {
  static ObserverSlot slot;
  return slot;
}

void Observe(const WavImage& image) {
  ObserverSlot& slot = Observer();
  // Held during the callback, so SetSoundObserver returns only after a running callback is done
  // and the old context is no longer in use. The observer itself must not call SetSoundObserver.
  std::lock_guard lock(slot.mutex);
  if (slot.observer == nullptr) return;
  slot.observer(
      PlayedSound{image.channels, image.bitsPerSample, image.samplesPerSec, image.data, image.size},
      slot.context);
}

// Null when sound output is switched off or no device opens.
snd_pcm_t* OpenPlayback(const WavImage& image) {
  const char* choice = std::getenv("LUMO_WAVEOUT");
  std::string device = "default";
  if (choice != nullptr && *choice != '\0') {
    // Any value but "alsa:" with a name, "none" included, means silence.
    if (std::strncmp(choice, "alsa:", 5) != 0 || choice[5] == '\0') return nullptr;
    device = choice + 5;
  }
  SilenceAlsaMessages();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  const snd_pcm_format_t format =
      image.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
  if (snd_pcm_set_params(pcm, format, SND_PCM_ACCESS_RW_INTERLEAVED, image.channels,
                         image.samplesPerSec, 1, kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return pcm;
}

// Writes the whole sound unless `stop` is raised; then waits for it to be heard.
void Render(const WavImage& image, const std::atomic<bool>& stop) {
  snd_pcm_t* pcm = OpenPlayback(image);
  if (pcm == nullptr) return;
  // Only whole frames are played: 10 bytes at a blockAlign of 4 make 2 frames. blockAlign must not
  // be 0.
  const size_t frames = image.size / image.blockAlign;
  size_t done = 0;
  while (done < frames && !stop) {
    const snd_pcm_sframes_t wrote =
        snd_pcm_writei(pcm, image.data + done * image.blockAlign, frames - done);
    // A write may take only part of what is offered; the next one continues from `done`.
    if (wrote >= 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote == -EAGAIN) {
      snd_pcm_wait(pcm, kWaitMilliseconds);
    } else if (snd_pcm_recover(pcm, static_cast<int>(wrote), 1) < 0) {
      break;
    }
  }
  if (stop) {
    snd_pcm_drop(pcm);
  } else {
    // In non-blocking mode the drain would return at once and the close would cut off the queued
    // end of the sound.
    snd_pcm_nonblock(pcm, 0);
    snd_pcm_drain(pcm);
  }
  snd_pcm_close(pcm);
}

struct BackgroundSound {
  std::vector<uint8_t> bytes;
  WavImage image;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::thread thread;
};

struct Player {
  std::mutex mutex;
  std::unique_ptr<BackgroundSound> current;

  ~Player() { StopLocked(); }
  // Except in the destructor, the caller holds `mutex`. The join must come before the reset,
  // because the thread uses the BackgroundSound through a raw pointer.
  void StopLocked() {
    if (!current) return;
    current->stop = true;
    if (current->thread.joinable()) current->thread.join();
    current.reset();
  }
};

Player& ThePlayer() {
  static Player player;
  return player;
}

}  // namespace

void PlayWav(const WavImage& image, bool background) {
  Player& player = ThePlayer();
  std::unique_lock lock(player.mutex);
  player.StopLocked();
  if (!background) {
    // Released so that other callers need not wait for the whole sound. A foreground sound is
    // therefore neither seen by IsPlaying nor ended by StopPlaying.
    lock.unlock();
    Observe(image);
    const std::atomic<bool> never{false};
    Render(image, never);
    return;
  }
  auto sound = std::make_unique<BackgroundSound>();
  sound->bytes.assign(image.data, image.data + image.size);
  sound->image = image;
  // The copied image still points at the caller's samples, which may be gone once this function
  // returns.
  sound->image.data = sound->bytes.data();
  BackgroundSound* raw = sound.get();
  sound->thread = std::thread([raw] {
    Observe(raw->image);
    Render(raw->image, raw->stop);
    raw->finished = true;
  });
  player.current = std::move(sound);
}

void StopPlaying() {
  Player& player = ThePlayer();
  std::lock_guard lock(player.mutex);
  player.StopLocked();
}

bool IsPlaying() {
  Player& player = ThePlayer();
  std::lock_guard lock(player.mutex);
  // `current` stays set after a sound has run out, until the next stop, so `finished` tells the
  // two states apart.
  return player.current && !player.current->finished;
}

}  // namespace lumo::media

void lumo::media::SetSoundObserver(SoundObserver observer, void* context) {
  ObserverSlot& slot = Observer();
  std::lock_guard lock(slot.mutex);
  slot.observer = observer;
  slot.context = context;
}
