// What the sound input listens to, from LUMO_WAVEIN and LUMO_WAVEIN_PACE, read at each call so
// that a test may change them between opens.
#pragma once

#include <memory>
#include <string>

#include "platform/media/sample_source.h"

namespace lumo::media {

enum class InputKind { kNone, kAlsa, kFile };

struct InputChoice {
  InputKind kind = InputKind::kNone;
  std::string name;  // the ALSA device or the file path
};

InputChoice CurrentInputChoice();
// Whether the chosen input offers a device at all.
bool InputOffered(const InputChoice& choice);
// Null when the device cannot be opened now.
std::unique_ptr<SampleSource> OpenInput(const InputChoice& choice);

}  // namespace lumo::media
