// Plays WAV images on the output device, one at a time: a new sound stops the one playing in the
// background. Silent, and still successful, when there is no device.
#pragma once

#include "platform/media/play_sound.h"
#include "platform/media/wav_image.h"

namespace lumo::media {

// The samples are copied when the sound plays in the background.
void PlayWav(const WavImage& image, bool background);
void StopPlaying();
bool IsPlaying();

}  // namespace lumo::media
