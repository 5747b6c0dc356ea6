// Sound output: PlaySound of WAVE resources and memory images, and the beep. Output goes to
// ALSA's "default" playback device (LUMO_WAVEOUT=alsa:NAME another one, none for silence); with
// no device a sound is silent and still succeeds.
#pragma once

#include "platform/media/media_types.h"

constexpr DWORD SND_SYNC = 0x00000000;
constexpr DWORD SND_ASYNC = 0x00000001;
constexpr DWORD SND_NODEFAULT = 0x00000002;
constexpr DWORD SND_MEMORY = 0x00000004;
constexpr DWORD SND_LOOP = 0x00000008;
constexpr DWORD SND_NOSTOP = 0x00000010;
constexpr DWORD SND_PURGE = 0x00000040;
constexpr DWORD SND_NOWAIT = 0x00002000;
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

// `sound` names a "WAVE" resource of `module` (SND_RESOURCE) or points at a WAV image
// (SND_MEMORY); null stops what is playing. PCM of 8 or 16 bits, mono or stereo, is offered;
// files, aliases and loops are not (FALSE). With SND_NOSTOP a playing sound is not interrupted
// and the call fails.
LUMO_MEDIA_API BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);

namespace lumo::media {

// What was played: the format and samples as the image holds them.
struct PlayedSound {
  WORD channels;
  WORD bitsPerSample;
  DWORD samplesPerSec;
  const BYTE* data;
  SIZE_T size;
};
// Called on the playing thread for every sound about to be played, device or not (null: none);
// the samples are valid during the call.
using SoundObserver = void (*)(const PlayedSound& sound, void* context);
__attribute__((visibility("default"))) void SetSoundObserver(SoundObserver observer, void* context);

}  // namespace lumo::media
