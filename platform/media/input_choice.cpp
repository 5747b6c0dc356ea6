/*
 * Turns the environment's settings into an InputChoice and an InputChoice into a sample source.
 * The choice carries the kind and the name, so InputOffered and OpenInput only switch on the kind.
 */
#include "platform/media/input_choice.h"

#include <cstdlib>
#include <cstring>

#include "platform/media/alsa_capture.h"
#include "platform/media/wav_file_source.h"

namespace lumo::media {
namespace {

constexpr char kDefaultAlsaDevice[] = "default";

}  // namespace

InputChoice CurrentInputChoice() {
  const char* value = std::getenv("LUMO_WAVEIN");
  if (value == nullptr || *value == '\0') return {InputKind::kAlsa, kDefaultAlsaDevice};
  // "file:/tmp/a.wav" gives the path "/tmp/a.wav"; a bare "file:" names nothing and ends up as no
  // device.
  if (std::strncmp(value, "file:", 5) == 0 && value[5] != '\0') {
    return {InputKind::kFile, value + 5};
  }
  if (std::strncmp(value, "alsa:", 5) == 0 && value[5] != '\0') {
    return {InputKind::kAlsa, value + 5};
  }
  // "none" and anything we do not understand offer no device.
  return {};
}

bool InputOffered(const InputChoice& choice) {
  switch (choice.kind) {
    case InputKind::kAlsa:
      // This opens and closes the device, so the answer holds only for that moment.
      return AlsaCaptureAvailable(choice.name);
    case InputKind::kFile:
      return true;  // an unreadable file fails the open, so the user hears why
    case InputKind::kNone:
      break;
  }
  return false;
}

std::unique_ptr<SampleSource> OpenInput(const InputChoice& choice) {
  switch (choice.kind) {
    case InputKind::kAlsa:
      return OpenAlsaCapture(choice.name);
    case InputKind::kFile: {
      const char* pace = std::getenv("LUMO_WAVEIN_PACE");
      // Only the exact word "fast" selects the fast pace; unset or otherwise it is real time.
      const bool fast = pace != nullptr && std::strcmp(pace, "fast") == 0;
      return OpenWavFileSource(choice.name, fast ? Pace::kFast : Pace::kRealTime);
    }
    case InputKind::kNone:
      break;
  }
  return nullptr;
}

}  // namespace lumo::media
