// Samples from an ALSA capture device.
#pragma once

#include <memory>
#include <string>

#include "platform/media/sample_source.h"

namespace lumo::media {

// True when the capture device opens now.
bool AlsaCaptureAvailable(const std::string& device);
// Null when the device does not open or refuses 11025 Hz 8-bit mono.
std::unique_ptr<SampleSource> OpenAlsaCapture(const std::string& device);

}  // namespace lumo::media
