// Integer resampling of a rendered picture into the destination: every output pixel is a copy of
// one rendered pixel. Each axis follows a start position and a repeating pattern of source
// steps, so a mapping is walked with counters alone.
#pragma once

#include <array>
#include <cstdint>

namespace lumo::controller {

struct AxisPattern {
  int32_t start;                  // source position of output position 0
  std::array<uint8_t, 24> steps;  // source advance after each output position, repeating
  uint8_t period;                 // steps in use
};

struct Resampling {
  AxisPattern columns;
  AxisPattern rows;
};

// Picture geometry in pixels; rows are stored without gaps, bottom row first.
struct PixelPlane {
  int32_t width;
  int32_t height;
};

// Fills dst (dstSize.height rows of dstSize.width pixels) from src. Mapping stops at the
// output's edges and where the source runs out, leaving the rest of the output untouched.
void Resample(const Resampling& mapping, const uint8_t* src, PixelPlane srcSize, uint8_t* dst,
              PixelPlane dstSize, int bytesPerPixel);

}  // namespace lumo::controller
