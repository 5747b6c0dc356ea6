/*
 * Samples a sparse grid of 2 x 2 mosaic cells and turns the result into white balance gains.
 * Measure fills the phase means, deviations and brightness; UpdateGains later moves the caller's
 * gains using values the engine derives from those means. The gains themselves live with the
 * caller, while the step factor, limit and manual gains are kept here.
 */
#include "colour/cs_color_balance.h"

#include <algorithm>
#include <cmath>

#include "colour/cs_resource_reader.h"
#include "colour/string_ids.h"

namespace lumo::colour {
namespace {

// Positive settings multiply and negative ones divide, so equal settings of opposite sign cancel.
// With a limit of 2, 50 gives 150 / 100 = 1.5 and -50 gives 100 / 150.
double ManualGain(int32_t setting, double limit) {
  const double a = std::trunc(setting * (limit - 1.0));
  return (100.0 + std::max(a, 0.0)) / (100.0 - std::min(a, 0.0));
}

}  // namespace

// Clearing the lowest bit keeps the step even, so each sample position stays on one mosaic phase:
// 650 gives 65, then 64. Widths below 20 give 0.
int32_t StatisticsStep(int32_t activeWidth) { return (activeWidth / 10) & ~1; }

int32_t PhaseMeanDivisor(int32_t activeWidth, int32_t activeHeight) {
  const int32_t step = StatisticsStep(activeWidth);
  if (step == 0) return 0;
  // Whole steps per side less one: below the grid's position count when a side is not a whole
  // number of steps. The exposure target and the statistics file are calibrated on this divisor.
  return (activeWidth / step - 1) * (activeHeight / step - 1);
}

CSColorBalance::CSColorBalance()
    : step_(CSResourceReader::Number(kStringWhiteBalanceStep)),
      limit_(CSResourceReader::Number(kStringWhiteBalanceLimit)) {}

void CSColorBalance::SetManualGains(int32_t red, int32_t green, int32_t blue) {
  manual_ = {ManualGain(red, limit_), ManualGain(green, limit_), ManualGain(blue, limit_)};
}

bool CSColorBalance::Measure(const FrameView& frame, int32_t activeWidth, int32_t activeHeight,
                             int32_t* brightness) {
  const int32_t step = StatisticsStep(activeWidth);
  const int32_t n = PhaseMeanDivisor(activeWidth, activeHeight);
  int64_t sum[4] = {};
  int64_t squares[4] = {};
  for (int32_t y = frame.top + step; y < frame.bottom; y += step) {
    for (int32_t x = frame.left + step; x < frame.right; x += step) {
      const int32_t samples[4] = {frame.at(y, x), frame.at(y, x + 1), frame.at(y + 1, x),
                                  frame.at(y + 1, x + 1)};
      for (int p = 0; p < 4; ++p) {
        sum[p] += samples[p];
        squares[p] += samples[p] * samples[p];
      }
    }
  }
  PhaseStatistics& s = statistics_;
  for (int p = 0; p < 4; ++p) {
    // Needs n above 0, which IsSafeGeometry ensures before a frame is attached.
    const int64_t mean = sum[p] / n;
    s.mean[p] = static_cast<int32_t>(mean);
    // The divisor can be below the sample count, which can make this difference negative; fabs
    // keeps the root defined.
    s.deviation[p] = static_cast<int32_t>(
        std::trunc(std::sqrt(std::fabs(static_cast<double>(squares[p] / n - mean * mean)))));
  }
  // blk8 is eight times the black level and twice the four means is eight times their average:
  // means of 100 with blk8 128 give (800 - 128) >> 3 = 84.
  s.brightness = (2 * (s.mean[0] + s.mean[1] + s.mean[2] + s.mean[3]) - frame.blk8) >> 3;
  s.black = frame.blk8 >> 3;
  *brightness = s.brightness;
  return RecordSpectrumLine(spectrum_, s);
}

void CSColorBalance::UpdateGains(ChannelGains* gains, const ChannelGains& measured,
                                 double reference) const {
  if (automatic_ == 0) {
    *gains = manual_;
    return;
  }
  // Ordered bounds even for a limit below 1.
  const double low = std::min(limit_, 1.0 / limit_);
  const double high = std::max(limit_, 1.0 / limit_);
  auto step = [&](double gain, double m) {
    if (m == 0) return gain;
    // Step factor 0.5, reference 120 and measurement 100 raise a gain of 1 to 1.1.
    const double next = gain * (1.0 + step_ * (reference / m - 1.0));
    return std::isnan(next) ? gain : std::min(std::max(next, low), high);
  };
  gains->red = step(gains->red, measured.red);
  gains->green = step(gains->green, measured.green);
  gains->blue = step(gains->blue, measured.blue);
}

}  // namespace lumo::colour
