// WAV images come from files named in the environment and from other modules' resources.
#include <cstddef>
#include <cstdint>

#include "platform/media/wav_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumo::media::WavImage image;
  if (lumo::media::ParseWavImage(data, size, &image)) {
    lumo::media::ToUnsigned8Mono(image, 11025);
  }
  return 0;
}
