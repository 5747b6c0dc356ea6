/*
 * Reduces blocks of samples to one smoothed level and tells when it changes zone. A block becomes
 * its peak, which AddPeak scales by the gain, holds within the LevelMin to LevelMax range and
 * averages into the level. The new zone is then compared with the remembered one to choose an
 * event.
 */
#include "levelmeter/level_tracker.h"

#include <cstdlib>

namespace lumo::levelmeter {

int PeakOfBlock(const uint8_t* samples, size_t count) {
  int peak = 0;
  for (size_t i = 0; i < count; ++i) {
    const int distance = std::abs(samples[i] - 127);
    if (distance > peak) peak = distance;
  }
  return peak;
}

bool MergeEventValues(LevelEventValues* values, const LevelEventValues& given, uint32_t mask) {
  LevelEventValues merged = *values;
  if (mask & kLevelMinBit) merged.LevelMin = given.LevelMin;
  if (mask & kLevelLowBit) merged.LevelLow = given.LevelLow;
  if (mask & kLevelHighBit) merged.LevelHigh = given.LevelHigh;
  if (mask & kLevelMaxBit) merged.LevelMax = given.LevelMax;
  // Equal neighbours pass. From the defaults, a LevelLow of 40 alone is refused, being above
  // LevelHigh 35.
  if (merged.LevelMin > merged.LevelLow || merged.LevelLow > merged.LevelHigh ||
      merged.LevelHigh > merged.LevelMax) {
    return false;
  }
  *values = merged;
  return true;
}

bool LevelTracker::SetGain(float gain) {
  // Written so that NaN is refused too.
  if (!(gain > 0.0f && gain <= kHighestGain)) return false;
  gain_ = gain;
  return true;
}

Zone LevelTracker::ZoneOf(int level) const {
  // A level on a threshold belongs to the zone above: by default 19 is quiet, 20 middle, 35 loud.
  if (level < values_.LevelLow) return kQuiet;
  if (level < values_.LevelHigh) return kMiddle;
  return kLoud;
}

uint32_t LevelTracker::AddPeak(int peak, bool reportEvents) {
  int scaled = static_cast<int>(static_cast<float>(peak) * gain_);
  // Raised first, then cut: the private range message may leave LevelMin above LevelMax.
  if (scaled < values_.LevelMin) scaled = values_.LevelMin;
  if (scaled > values_.LevelMax) scaled = values_.LevelMax;
  // Two thirds old, one third new, rounded down: from 0, a scaled peak of 127 gives 42, and
  // silence then 28.
  level_ = (2 * level_ + scaled) / 3;
  const Zone zone = ZoneOf(level_);
  uint32_t event = 0;
  if (reportEvents && zone != previous_) {
    if (zone == kLoud) {
      event = kLevelEnteredLoud;
    } else if (zone == kQuiet) {
      event = kLevelEnteredQuiet;
    } else {
      event = previous_ == kQuiet ? kLevelRoseToMiddle : kLevelFellToMiddle;
    }
  }
  // Moved even when events are off, so an unreported change is not reported later.
  previous_ = zone;
  return event;
}

}  // namespace lumo::levelmeter
