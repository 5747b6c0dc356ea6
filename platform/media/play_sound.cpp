// PlaySound and the beep, over the output device.
#include "platform/media/play_sound.h"

#include <cstring>
#include <vector>

#include "platform/base/message_box.h"
#include "platform/base/resources.h"
#include "platform/media/sound_output.h"

namespace lumo::media {
namespace {

constexpr DWORD kUnsupported = SND_LOOP | SND_ALIAS | SND_FILENAME;
constexpr DWORD kBeepRate = 11025;
constexpr DWORD kBeepLowest = 37;
constexpr DWORD kBeepHighest = 32767;
constexpr uint8_t kBeepLow = 64;
constexpr uint8_t kBeepHigh = 192;

// A WAVE resource of the module, found without regard to case of its type name.
bool FindWaveResource(LPCSTR name, HMODULE module, const uint8_t** bytes, size_t* size) {
  HRSRC found = FindResourceA(module, name, "WAVE");
  if (found == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return false;
  *bytes = static_cast<const uint8_t*>(LockResource(loaded));
  *size = SizeofResource(module, found);
  return *bytes != nullptr;
}

// A square wave, played in the calling thread.
BOOL PlayBeep(DWORD frequency, DWORD duration) {
  if (frequency < kBeepLowest || frequency > kBeepHighest) return FALSE;
  try {
    const size_t count = static_cast<size_t>(uint64_t{duration} * kBeepRate / 1000);
    std::vector<uint8_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
      const bool high = (i * frequency * 2 / kBeepRate) % 2 == 0;
      samples[i] = high ? kBeepHigh : kBeepLow;
    }
    WavImage image{1, 8, kBeepRate, 1, samples.data(), samples.size()};
    PlayWav(image, false);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

// Beep goes through this layer from the moment it is loaded.
struct BeepInstaller {
  BeepInstaller() { lumo::base::SetBeepHandler(PlayBeep); }
  ~BeepInstaller() { lumo::base::SetBeepHandler(nullptr); }
} beepInstaller;

}  // namespace
}  // namespace lumo::media

using namespace lumo::media;

BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags) {
  try {
    if (sound == nullptr) {
      StopPlaying();
      return TRUE;
    }
    if ((flags & kUnsupported) != 0) return FALSE;
    if ((flags & SND_NOSTOP) && IsPlaying()) return FALSE;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
      if (!FindWaveResource(sound, module, &bytes, &size)) return FALSE;
    } else if (flags & SND_MEMORY) {
      bytes = reinterpret_cast<const uint8_t*>(sound);
      if (std::memcmp(bytes, "RIFF", 4) != 0) return FALSE;
      // A memory image states its own length in its RIFF header.
      uint32_t riffLength = 0;
      std::memcpy(&riffLength, bytes + 4, sizeof riffLength);
      size = size_t{riffLength} + 8;
    } else {
      return FALSE;
    }
    WavImage image;
    if (!ParseWavImage(bytes, size, &image)) return FALSE;
    PlayWav(image, (flags & SND_ASYNC) != 0);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}
