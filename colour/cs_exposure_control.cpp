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

double CSExposureControl::DeadBand(double ratio) const {
  return (ratio > 0.9 && ratio < 1.1) ? 1.0 : ratio;
}

double CSExposureControl::StepFactor(double ratio) const {
  const double r = DeadBand(ratio);
  if (shutter_ < 2) return Positive(1.0 + 0.5 * (r - 1.0));
  if (cfaType_ == kCfaTypeLumaChroma && shutter_ > 17 && shutter_ < 27) {
    return Positive(1.0 + 0.1 * (r - 1.0));
  }
  return Positive(1.0 + damping_ * (r - 1.0));
}

double CSExposureControl::DampedFactor(double ratio) const {
  return Positive(1.0 + damping_ * (DeadBand(ratio) - 1.0));
}

int64_t CSExposureControl::GainStep(double factor) const {
  return TruncWide(kGainUnitsPerDecade * std::log10(factor));
}

void CSExposureControl::Update(int32_t brightness) {
  brightness_ = brightness;
  double target;
  if (mode_ == 1) {
    target = builtInTarget_;
  } else if (mode_ == 2) {
    target = target_;
  } else {
    return;
  }
  const double f = StepFactor(target / std::max(brightness, 1));
  if (cfaType_ == kCfaTypeLumaChroma) {
    UpdateLumaChroma(target, brightness, f);
  } else {
    UpdateBayer(target, brightness, f);
  }
}

void CSExposureControl::UpdateLumaChroma(double target, int32_t m, double f) {
  const int64_t s = shutter_;
  const int64_t g = gain_;
  const int64_t nS = std::max<int64_t>(TruncWide(f * s), 1);
  const int64_t nG = g + GainStep(f);
  int64_t newS;
  int64_t newG;
  if (nS < shutterMax_ && g <= gainMin_) {
    newS = nS;
    newG = gainMin_;
  } else if (nG > gainMin_ && s >= shutterMax_) {
    newS = shutterMax_;
    newG = nG;
  } else if (nS >= shutterMax_) {
    // Predict the brightness at the longest shutter and let the gain make up the rest.
    const int64_t q = std::max<int64_t>(int64_t{shutterMax_} * m / std::max<int64_t>(s, 1), 1);
    newS = shutterMax_;
    newG = g + GainStep(DampedFactor(target / static_cast<double>(q)));
  } else if (nG > gainMin_) {
    newS = shutterMax_;
    newG = gainMin_;
  } else {
    // Predict the brightness at the lowest gain and move the shutter towards the target.
    const double atMinimum = std::pow(10.0, gainMax_ / kGainUnitsPerDecade) * m /
                             std::pow(10.0, g / kGainUnitsPerDecade);
    const int64_t q = std::max<int64_t>(TruncWide(atMinimum), 1);
    newS = std::max<int64_t>(TruncWide(StepFactor(target / static_cast<double>(q)) * s), 1);
    newG = gainMin_;
  }
  shutter_ =
      static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(newS, shutterMax_), shutterMin_));
  gain_ = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(newG, gainMax_), gainMin_));
}

void CSExposureControl::UpdateBayer(double target, int32_t m, double f) {
  const int64_t s = shutter_;
  const int64_t g = gain_;
  const int64_t nS = std::max<int64_t>(TruncWide(f * s), 1);
  const int64_t nG = g + GainStep(f);
  int64_t newS;
  int64_t newG;
  if (g <= gainMax_ && kGainPivot < nG && nG <= g) {
    newS = shutterMax_;
    newG = nG;
  } else if (g >= gainMin_ && g <= nG && nG < kGainPivot) {
    newS = shutterMin_;
    newG = nG;
  } else if (shutterMin_ < nS && nS < shutterMax_) {
    newS = nS;
    newG = kGainPivot;
  } else if (nG > kGainPivot && s >= shutterMax_) {
    newS = shutterMax_;
    newG = nG;
  } else if (nG < kGainPivot && s <= shutterMin_) {
    newS = shutterMin_;
    newG = nG;
  } else if (nS >= shutterMax_ && g >= kGainPivot) {
    const int64_t q = std::max<int64_t>(int64_t{shutterMax_} * m / std::max<int64_t>(s, 1), 1);
    newS = shutterMax_;
    newG = g + GainStep(DampedFactor(target / static_cast<double>(q)));
  } else if ((nG <= kGainPivot && s <= shutterMax_) || (nG >= kGainPivot && s >= shutterMin_)) {
    // Predict the brightness at the neutral gain and move the shutter.
    const double atPivot = m * std::pow(10.0, (kGainPivot - g) / kGainUnitsPerDecade);
    const int64_t q = std::max<int64_t>(TruncWide(atPivot), 1);
    newS = std::max<int64_t>(TruncWide(StepFactor(target / static_cast<double>(q)) * s), 1);
    newG = kGainPivot;
  } else if (nS <= shutterMin_ && g <= kGainPivot) {
    const int64_t q = std::max<int64_t>(int64_t{shutterMin_} * m / std::max<int64_t>(s, 1), 1);
    newS = shutterMin_;
    newG = g + GainStep(DampedFactor(target / static_cast<double>(q)));
  } else {
    newS = shutterMax_;
    newG = kGainPivot;
  }
  shutter_ =
      static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(newS, shutterMax_), shutterMin_));
  gain_ = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(newG, gainMax_), gainMin_));
}

}  // namespace lumo::colour
