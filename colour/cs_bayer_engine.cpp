/*
 * Balances and renders Bayer frames in fixed point, where 256 stands for 1.0. Prepare takes the
 * mean level of each position in the colour pattern and updates either two channel gains or a 3x3
 * matrix, depending on the format; Render hands the results to the selected kernel. Factors have
 * to be prepared before rendering to affect that frame.
 */
#include "colour/cs_bayer_engine.h"

#include <algorithm>

#include "colour/cs_resource_reader.h"
#include "colour/fixed_point.h"
#include "colour/pixel_output.h"
#include "colour/string_ids.h"

namespace lumo::colour {

CSBayerEngine::CSBayerEngine(int32_t colorFormat) : CSEngine(colorFormat) {
  const std::vector<double> gains = CSResourceReader::List(kStringBayerGains, 2);
  redGain_.builtIn = redGain_.current = ToFactor(gains[0] * 256);
  blueGain_.builtIn = blueGain_.current = ToFactor(gains[1] * 256);
  const std::vector<double> m = CSResourceReader::List(kStringBayerMatrix, 9);
  for (size_t i = 0; i < 9; ++i) matrix_.builtIn[i] = matrix_.current[i] = ToFactor(m[i] * 256);
}

void CSBayerEngine::Attach(CSFrame* frame, CSImage* image) {
  CSEngine::Attach(frame, image);
  // Runs after the base class has taken the new frame and image.
  BuildLineStores();
}

void CSBayerEngine::Prepare() {
  if (IsFastFormat(colorFormat_)) {
    PrepareGains();
  } else if (IsColourFormat(colorFormat_)) {
    PrepareMatrix();
  }
}

void CSBayerEngine::PrepareGains() {
  const int32_t* mean = colorBalance().means();
  // blk8 is the black level times eight; the shift brings it to the scale of the means.
  const int32_t b = frame_->blk8() >> 3;
  const double red = ((mean[1] - b) * redGain_.current) >> 8;
  // Positions 0 and 3 are both green, so they are averaged; 1 is red and 2 is blue.
  const double green = ((mean[0] + mean[3]) >> 1) - b;
  const double blue = ((mean[2] - b) * blueGain_.current) >> 8;
  const double reference = 0.3 * red + 0.59 * green + 0.11 * blue;
  ChannelGains gains{redGain_.gain(), 1.0, blueGain_.gain()};
  colorBalance().UpdateGains(&gains, {red, green, blue}, reference);
  // Scaled from the built-in value, not the current one, so rounding does not build up from frame
  // to frame.
  redGain_.current = ToFactor(redGain_.builtIn * gains.red);
  blueGain_.current = ToFactor(blueGain_.builtIn * gains.blue);
}

void CSBayerEngine::PrepareMatrix() {
  const int32_t* mean = colorBalance().means();
  const int32_t b = frame_->blk8() >> 3;
  // Ordered blue, green, red to match the matrix columns.
  const int32_t in[3] = {mean[2] - b, ((mean[0] + mean[3]) >> 1) - b, mean[1] - b};
  const std::array<int32_t, 9>& m = matrix_.current;
  auto row = [&](int r) {
    const int32_t sum = (m[3 * r] * in[0] + m[3 * r + 1] * in[1] + m[3 * r + 2] * in[2]) >> 8;
    return static_cast<double>(std::clamp(sum, 0, 255));
  };
  // Stretches the range above black to 255: a mean of 136 with black at 16 gives 120 * 255 / 240,
  // which is 127 in whole numbers.
  const double reference = (((mean[0] + mean[1] + mean[2] + mean[3]) >> 2) - b) * 255 / (256 - b);
  auto gainOf = [&](int i) {
    // A zero built-in element has no ratio to recover, so its gain counts as 1.
    return matrix_.builtIn[i] == 0 ? 1.0 : static_cast<double>(m[i]) / matrix_.builtIn[i];
  };
  // Each row carries one gain, read back from its diagonal element: 8 for red, 4 for green, 0 for
  // blue.
  ChannelGains gains{gainOf(8), gainOf(4), gainOf(0)};
  colorBalance().UpdateGains(&gains, {row(2), row(1), row(0)}, reference);
  const double rowGain[3] = {gains.blue, gains.green, gains.red};
  for (int i = 0; i < 9; ++i) matrix_.current[i] = ToFactor(matrix_.builtIn[i] * rowGain[i / 3]);
}

void CSBayerEngine::Render() {
  BayerJob job{frameView(),      destView(),        gamma().Centre(), &gamma().packing(), {},
               redGain_.current, blueGain_.current, colorFormat_,     lineStores()};
  std::copy(matrix_.current.begin(), matrix_.current.end(), job.matrix);
  kernels().bayer(job);
}

}  // namespace lumo::colour
