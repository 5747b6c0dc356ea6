// Renders the test scene through a camera's colour filters into the raw samples of one window.
// Everything it needs is allocated when it is made; a frame costs a few thousand scene look-ups
// for the line templates and then one add and clamp per sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "hardware/camera_model.h"
#include "hardware/colour_filter.h"
#include "hardware/frame_window.h"
#include "hardware/hardware_api.h"
#include "hardware/test_scene.h"

namespace lumo::hardware {

class LUMO_HARDWARE_API FrameRenderer {
 public:
  static constexpr int kBlackLevel = 12;  // what the optical-black columns read

  FrameRenderer(const CameraModel& model, uint64_t noiseSeed);

  // Writes window.ImageBytes() samples to `out` and returns that count, or 0 when `capacity` is
  // too small. `signal` is the sample value above black that unit response reaches at this
  // exposure; `frame` moves the disc.
  size_t Render(const FrameWindow& window, double signal, uint32_t frame, uint8_t* out,
                size_t capacity);

  // The mean response of the four sites over the static scene, at unit exposure: the frame's
  // brightness above black is this times `signal`.
  double MeanResponse() const { return meanResponse_; }

 private:
  void BuildTemplates(const FrameWindow& window, double signal);
  void DrawDisc(const FrameWindow& window, double fieldLine, int lineParity, const int16_t* noise,
                uint8_t* line);
  const int16_t* NextNoise();

  const CameraModel& model_;
  SiteResponse palette_[scene::kPaletteSize];
  double meanResponse_;
  // [band][line parity]: one line before noise, in sixteenths of a sample, MaxLineLength() each.
  std::vector<int16_t> templates_[scene::kBandCount][2];
  int16_t discValues_[2][2];  // [line parity][column parity]
  scene::Disc disc_;
  std::vector<int16_t> noise_;  // in sixteenths of a sample
  uint64_t noiseState_;
};

}  // namespace lumo::hardware
