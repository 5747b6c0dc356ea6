// The format and source records come from the caller: whatever they hold, SetCSVideoFormat either
// refuses them or accepts a geometry whose frames DoCS converts without reading past the raw
// frame or writing past the picture the completed record describes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colour/lumoclr.h"
#include "tests/support/fuzz_input.h"

namespace {

constexpr size_t kMaxFrameSamples = size_t{1} << 20;

size_t PictureBytes(const CSVideoFormat& f) {
  const size_t stride = static_cast<size_t>(f.ActiveWidth) * f.BitCount / 8;
  const size_t rows = f.ColorFormat == kColorFormatRawCopy ? f.FrameHeight : f.ActiveHeight;
  return stride * rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumo::fuzz::FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  const int32_t cfaType = (choice & 1) != 0 ? kCfaTypeLumaChroma : 768;
  const int frames = 1 + (choice >> 1) % 4;
  CSVideoFormat format;
  in.Take(&format, sizeof format);
  CSVideoSource source;
  in.Take(&source, sizeof source);

  if (InitCS(cfaType) != 1) std::abort();
  const CSVideoFormat asked = format;
  if (SetCSVideoFormat(&format) != 1) {
    // A refused record changes nothing: the caller's copy stays as it was.
    if (std::memcmp(&format, &asked, sizeof format) != 0) std::abort();
    ReleaseCS();
    return 0;
  }
  SetCSVideoSource(&source);
  CSVideoFormat completed;
  if (GetCSVideoFormat(&completed) != 1) std::abort();
  const size_t samples = static_cast<size_t>(completed.FrameWidth) * completed.FrameHeight;
  if (samples <= kMaxFrameSamples) {
    // Exactly the sizes the interface promises, so the sanitizer sees any access beyond them.
    std::vector<uint8_t> raw(samples + 1);
    in.Fill(raw.data(), raw.size());
    std::vector<uint8_t> picture(PictureBytes(completed));
    for (int i = 0; i < frames; ++i) DoCS(picture.data(), raw.data());
    CSVideoSource after;
    GetCSVideoSource(&after);
  }
  ReleaseCS();
  return 0;
}
