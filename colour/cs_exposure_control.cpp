/*
 * Steers shutter and gain so that the measured brightness approaches a target. Update turns the
 * ratio of target to brightness into a damped factor and computes a shutter and a gain that would
 * each make the correction alone. A chooser for the sensor type then decides which of them moves,
 * and the result is limited to the bounds. The current shutter and gain are the state carried from
 * frame to frame.
 */
#include "colour/cs_exposure_control.h"

#include <algorithm>
#include <cmath>

#include "colour/cs_resource_reader.h"
#include "colour/fixed_point.h"
#include "colour/lumoclr.h"
#include "colour/string_ids.h"

namespace lumo::colour {
namespace {

constexpr int64_t kGainPivot = 2000;  // neutral gain of the Bayer cameras
constexpr double kGainUnitsPerDecade = 2000.0;

// Step factors at or below 0 (only with an odd damping constant) would make log10 undefined.
double Positive(double factor) { return std::max(factor, 1e-6); }

}  // namespace

CSExposureControl::CSExposureControl()
    : builtInTarget_(TruncLimited(CSResourceReader::Number(kStringExposureTarget), 65535)),
      damping_(CSResourceReader::Number(kStringExposureDamping)) {}

void CSExposureControl::SetShutter(int32_t shutter, int32_t minimum, int32_t maximum) {
  shutter_ = shutter;
  shutterMin_ = minimum;
  shutterMax_ = maximum;
}

void CSExposureControl::SetGain(int32_t gain, int32_t minimum, int32_t maximum) {
  gain_ = gain;
  gainMin_ = minimum;
  gainMax_ = maximum;
}

// Within 10 percent of the target the ratio counts as 1, which makes the step factor 1 and stops
// small corrections from frame to frame.
double CSExposureControl::DeadBand(double ratio) const {
  return (ratio > 0.9 && ratio < 1.1) ? 1.0 : ratio;
}

double CSExposureControl::StepFactor(double ratio) const {
  const double r = DeadBand(ratio);
  // At shutter 1 a factor below 2 is truncated back to 1, so very short shutters use a fixed half
  // step: a ratio of 3 gives 2 and the shutter moves to 2.
  if (shutter_ < 2) return Positive(1.0 + 0.5 * (r - 1.0));
  if (cfaType_ == kCfaTypeLumaChroma && shutter_ > 17 && shutter_ < 27) {
    return Positive(1.0 + 0.1 * (r - 1.0));
  }
  return Positive(1.0 + damping_ * (r - 1.0));
}

double CSExposureControl::DampedFactor(double ratio) const {
  return Positive(1.0 + damping_ * (DeadBand(ratio) - 1.0));
}

// Gain is logarithmic, 2000 units for a factor of ten: doubling adds 602 units, and a factor of 1
// adds none.
int64_t CSExposureControl::GainStep(double factor) const {
  return TruncWide(kGainUnitsPerDecade * std::log10(factor));
}

int64_t CSExposureControl::GainAtShutter(int64_t shutter, double target, int32_t m) const {
  // Brightness is taken as proportional to the shutter value: predict it at `shutter` and let the
  // gain make up the rest.
  const int64_t q = std::max<int64_t>(shutter * m / std::max<int64_t>(shutter_, 1), 1);
  // With shutter 100 and brightness 50, a move to 200 predicts 100; for a target of 100 the gain
  // stays as it is.
  return gain_ + GainStep(DampedFactor(target / static_cast<double>(q)));
}

int64_t CSExposureControl::ShutterTowards(double predicted, double target) const {
  const int64_t q = std::max<int64_t>(TruncWide(predicted), 1);
  // The floor of 1 matters because a shutter of 0 would stay 0 under any factor.
  return std::max<int64_t>(TruncWide(StepFactor(target / static_cast<double>(q)) * shutter_), 1);
}

void CSExposureControl::Update(int32_t brightness) {
  brightness_ = brightness;
  double target;
  if (mode_ == 1) {
    target = builtInTarget_;
  } else if (mode_ == 2) {
    target = target_;
  } else {
    // Any other mode leaves shutter and gain as they were set.
    return;
  }
  // Brightness has black subtracted and can be 0 or negative, hence the floor of 1.
  const double f = StepFactor(target / std::max(brightness, 1));
  // Each candidate carries the whole correction, so applying both would correct twice.
  const Candidates next{std::max<int64_t>(TruncWide(f * shutter_), 1), gain_ + GainStep(f)};
  const Candidates chosen = cfaType_ == kCfaTypeLumaChroma
                                ? ChooseLumaChroma(next, target, brightness)
                                : ChooseBayer(next, target, brightness);
  // The minimum is applied last and wins if the bounds are crossed.
  shutter_ = static_cast<int32_t>(
      std::max<int64_t>(std::min<int64_t>(chosen.shutter, shutterMax_), shutterMin_));
  gain_ =
      static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(chosen.gain, gainMax_), gainMin_));
}

CSExposureControl::Candidates CSExposureControl::ChooseLumaChroma(const Candidates& next,
                                                                  double target, int32_t m) const {
  const int64_t s = shutter_;
  const int64_t g = gain_;
  const int64_t nS = next.shutter;
  const int64_t nG = next.gain;
  // Gain is already at its lowest and the shutter has room: the shutter moves alone.
  if (nS < shutterMax_ && g <= gainMin_) return {nS, gainMin_};
  if (nG > gainMin_ && s >= shutterMax_) return {shutterMax_, nG};
  // The shutter would reach or pass its limit, so it is pinned there and the gain covers what is
  // left.
  if (nS >= shutterMax_) return {shutterMax_, GainAtShutter(shutterMax_, target, m)};
  // Gain is raised although the shutter has room: exchange the gain for the longest shutter.
  if (nG > gainMin_) return {shutterMax_, gainMin_};
  // Predict the brightness at the lowest gain and move the shutter towards the target.
  const double atMinimum =
      std::pow(10.0, gainMax_ / kGainUnitsPerDecade) * m / std::pow(10.0, g / kGainUnitsPerDecade);
  return {ShutterTowards(atMinimum, target), gainMin_};
}

CSExposureControl::Candidates CSExposureControl::ChooseBayer(const Candidates& next, double target,
                                                             int32_t m) const {
  const int64_t s = shutter_;
  const int64_t g = gain_;
  const int64_t nS = next.shutter;
  const int64_t nG = next.gain;
  // Gain above the pivot is falling but has not reached it, so the shutter stays at its maximum.
  // The next line mirrors this below the pivot.
  if (g <= gainMax_ && kGainPivot < nG && nG <= g) return {shutterMax_, nG};
  if (g >= gainMin_ && g <= nG && nG < kGainPivot) return {shutterMin_, nG};
  if (shutterMin_ < nS && nS < shutterMax_) return {nS, kGainPivot};
  if (nG > kGainPivot && s >= shutterMax_) return {shutterMax_, nG};
  if (nG < kGainPivot && s <= shutterMin_) return {shutterMin_, nG};
  if (nS >= shutterMax_ && g >= kGainPivot) {
    return {shutterMax_, GainAtShutter(shutterMax_, target, m)};
  }
  // True for every shutter within its bounds; the returns after this block serve only a shutter
  // that starts outside them.
  if ((nG <= kGainPivot && s <= shutterMax_) || (nG >= kGainPivot && s >= shutterMin_)) {
    // Predict the brightness at the neutral gain and move the shutter.
    const double atPivot = m * std::pow(10.0, (kGainPivot - g) / kGainUnitsPerDecade);
    return {ShutterTowards(atPivot, target), kGainPivot};
  }
  if (nS <= shutterMin_ && g <= kGainPivot) {
    return {shutterMin_, GainAtShutter(shutterMin_, target, m)};
  }
  return {shutterMax_, kGainPivot};
}

}  // namespace lumo::colour
