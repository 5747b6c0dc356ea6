// Samples from a WAV file, converted to the input's format: in real time (then silence, as a
// quiet microphone goes on) or, for tests, as fast as they are asked for (then the end).
#pragma once

#include <memory>
#include <string>

#include "platform/media/sample_source.h"

namespace lumo::media {

enum class Pace { kRealTime, kFast };

// Null when the file cannot be read or is not a WAV image of PCM samples.
std::unique_ptr<SampleSource> OpenWavFileSource(const std::string& path, Pace pace);

}  // namespace lumo::media
