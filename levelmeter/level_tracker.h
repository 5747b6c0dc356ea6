// The level arithmetic: peaks of sample blocks, the smoothed level, its zone and the events a
// zone change gives. No windows, no device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "levelmeter/audiogauge.h"

namespace lumo::levelmeter {

constexpr LevelEventValues kDefaultEventValues{0, 20, 35, 127};
constexpr float kDefaultGain = 1.0f;
constexpr float kHighestGain = 10.0f;

enum Zone : uint8_t { kQuiet = 0, kMiddle = 1, kLoud = 2 };

// The largest distance of an unsigned 8-bit sample from 127: 0 to 128.
int PeakOfBlock(const uint8_t* samples, size_t count);

// Values taken where `mask` says, the rest kept; false (and `values` unchanged) unless the result
// is ordered.
bool MergeEventValues(LevelEventValues* values, const LevelEventValues& given, uint32_t mask);

class LevelTracker {
 public:
  // Takes one block's peak; returns the event code of the zone change, 0 when the zone stayed.
  // Without `reportEvents` the zone still moves but no event comes of it.
  uint32_t AddPeak(int peak, bool reportEvents);

  LevelEventValues& values() { return values_; }
  const LevelEventValues& values() const { return values_; }
  bool SetGain(float gain);
  float gain() const { return gain_; }
  int level() const { return level_; }

 private:
  Zone ZoneOf(int level) const;

  LevelEventValues values_ = kDefaultEventValues;
  float gain_ = kDefaultGain;
  int level_ = 0;
  Zone previous_ = kQuiet;
};

}  // namespace lumo::levelmeter
