/*
 * Checks a sound level meter from samples to screen: the peak of a block, the smoothed level with
 * its quiet, middle and loud zones, the merging of new thresholds, and the coloured bar. The
 * expected levels follow from new level = (2 * old level + peak) / 3, rounded down and starting at
 * 0. Calls on one tracker therefore build on each other and cannot be reordered, while the
 * table-driven cases for gain, thresholds and bar each start afresh.
 */
#include "levelmeter/level_tracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "levelmeter/bar_layout.h"

namespace lumo::levelmeter {
namespace {

struct Step {
  int peak;
  int level;
  // The event AddPeak returns for this step; 0 when the level stays in its zone.
  uint32_t event;
};

TEST(LevelTracker, ALoudBlockThenSilenceRisesAndDecaysThroughTheZones) {
  LevelTracker tracker;
  // Under the default thresholds 0, 20, 35 and 127, the peak 128 is first cut to 127, so the level
  // is 127 / 3 = 42, above 35 and loud. Silence then gives 84 / 3 = 28 and 56 / 3 = 18, each
  // crossing one threshold.
  const Step steps[] = {{128, 42, kLevelEnteredLoud},
                        {0, 28, kLevelFellToMiddle},
                        {0, 18, kLevelEnteredQuiet},
                        {0, 12, 0},
                        {30, 18, 0},
                        {60, 32, kLevelRoseToMiddle},
                        {60, 41, kLevelEnteredLoud},
                        {1, 27, kLevelFellToMiddle}};
  for (const Step& step : steps) {
    EXPECT_EQ(tracker.AddPeak(step.peak, true), step.event) << step.peak;
    EXPECT_EQ(tracker.level(), step.level) << step.peak;
  }
}

TEST(LevelTracker, WithoutReportingTheZoneStillMovesSoNoStaleEventFollows) {
  LevelTracker tracker;
  EXPECT_EQ(tracker.AddPeak(128, false), 0u);  // into the loud zone, unreported
  // The level goes on rising, (84 + 127) / 3 = 70. Had the unreported call left the old zone in
  // place, the entry into the loud zone would be announced here, one block late.
  EXPECT_EQ(tracker.AddPeak(128, true), 0u);   // still loud: nothing to say
  EXPECT_EQ(tracker.AddPeak(0, true), 0u);     // 70 → 46, loud
  EXPECT_EQ(tracker.AddPeak(0, true), kLevelFellToMiddle);
}

TEST(LevelTracker, GainScalesPeaksWhichAreThenHeldToTheRange) {
  LevelTracker tracker;
  ASSERT_TRUE(tracker.SetGain(2.5f));
  tracker.AddPeak(10, true);  // 25 → 8
  EXPECT_EQ(tracker.level(), 8);
  ASSERT_TRUE(tracker.SetGain(10.0f));
  tracker.values() = LevelEventValues{30, 40, 60, 100};
  tracker.AddPeak(100, true);  // 1000 cut to 100: (16 + 100) / 3
  EXPECT_EQ(tracker.level(), 38);
  tracker.AddPeak(0, true);  // raised to 30: (76 + 30) / 3
  EXPECT_EQ(tracker.level(), 35);
}

TEST(LevelTracker, AMinimumAboveTheMaximumNeitherCrashesNorEscapesBothBounds) {
  LevelTracker tracker;
  // The order of the two bounds decides the result: raising 0 to 90 and then cutting to 50 gives
  // 50 / 3 = 16, whereas cutting first would leave 90 and a level of 30.
  tracker.values() = LevelEventValues{90, 20, 35, 50};  // as the private range message can leave it
  tracker.AddPeak(0, true);
  EXPECT_EQ(tracker.level(), 16);  // raised to 90, then cut to 50
}

struct GainCase {
  float gain;
  bool taken;
};

TEST(LevelTracker, GainMustLieAboveZeroUpToTen) {
  const GainCase cases[] = {{10.0f, true},  {0.1f, true},           {10.5f, false},   {0.0f, false},
                            {-1.0f, false}, {std::nanf(""), false}, {INFINITY, false}};
  for (const GainCase& c : cases) {
    LevelTracker tracker;
    EXPECT_EQ(tracker.SetGain(c.gain), c.taken) << c.gain;
    // A refused gain must leave the initial 1.0 in force.
    EXPECT_FLOAT_EQ(tracker.gain(), c.taken ? c.gain : 1.0f) << c.gain;
  }
}

struct MergeCase {
  LevelEventValues given;
  uint32_t mask;
  bool taken;
  LevelEventValues result;
};

TEST(EventValues, MaskPicksFieldsAndOnlyAnOrderedResultIsStored) {
  // A field whose bit is clear is ignored, and the order is judged on the merged result: a low of
  // 40 fails against the stored high of 35 but passes when the high becomes 50 in the same call.
  // Neighbouring values may be equal, and mask bits above the lowest four have no effect.
  const MergeCase cases[] = {
      {{0, 40, 0, 0}, kLevelLowBit, false, {0, 20, 35, 127}},
      {{0, 30, 0, 0}, kLevelLowBit, true, {0, 30, 35, 127}},
      {{0, 40, 50, 0}, kLevelLowBit | kLevelHighBit, true, {0, 40, 50, 127}},
      {{5, 6, 7, 8}, 0, true, {0, 20, 35, 127}},
      {{5, 6, 7, 8}, 15, true, {5, 6, 7, 8}},
      {{21, 0, 0, 0}, kLevelMinBit, false, {0, 20, 35, 127}},
      {{0, 0, 0, 34}, kLevelMaxBit, false, {0, 20, 35, 127}},
      {{0, 0, 0, 35}, kLevelMaxBit | 0xF0, true, {0, 20, 35, 35}},
  };
  for (const MergeCase& c : cases) {
    LevelEventValues values = kDefaultEventValues;
    EXPECT_EQ(MergeEventValues(&values, c.given, c.mask), c.taken) << c.mask;
    EXPECT_EQ(values.LevelMin, c.result.LevelMin);
    EXPECT_EQ(values.LevelLow, c.result.LevelLow);
    EXPECT_EQ(values.LevelHigh, c.result.LevelHigh);
    EXPECT_EQ(values.LevelMax, c.result.LevelMax);
  }
}

TEST(Peak, IsTheLargestDistanceFrom127) {
  // Since 127 is the centre, 128 already counts as 1 and 255 as 128, one more than the 127 that
  // sample 0 reaches.
  const std::vector<uint8_t> silence = {127, 128, 127, 128};
  const std::vector<uint8_t> extremes = {127, 0, 130};
  const std::vector<uint8_t> top = {255, 100};
  EXPECT_EQ(PeakOfBlock(silence.data(), silence.size()), 1);
  EXPECT_EQ(PeakOfBlock(extremes.data(), extremes.size()), 127);
  EXPECT_EQ(PeakOfBlock(top.data(), top.size()), 128);
  EXPECT_EQ(PeakOfBlock(top.data(), 0), 0);
}

struct BarCase {
  int width;
  LevelEventValues values;
  int level;
  BarLayout bar;
};

TEST(BarLayout, PartsFollowTheZonesOnTheScale) {
  // Ends are width * (value - minimum) / range, rounded down: 150 * 20 / 127 = 23, 150 * 35 / 127
  // = 41 and 150 * 42 / 127 = 49. A colour the level does not reach has the end 0, not the end of
  // the colour before it.
  const BarCase cases[] = {
      {150, {0, 20, 35, 127}, 42, {23, 41, 49, 49}},
      {150, {0, 20, 35, 127}, 28, {23, 33, 0, 33}},
      {150, {0, 20, 35, 127}, 20, {23, 0, 0, 23}},  // at LevelLow the bar is still all green
      {150, {0, 20, 35, 127}, 0, {0, 0, 0, 0}},
      {150, {50, 50, 50, 50}, 50, {0, 0, 0, 0}},  // no range, no bar
      {150, {60, 20, 35, 50}, 40, {0, 0, 0, 0}},  // minimum above maximum
      {0, {0, 20, 35, 127}, 42, {0, 0, 0, 0}},
  };
  for (const BarCase& c : cases) {
    const BarLayout bar = LayOutBar(c.width, c.values, c.level);
    EXPECT_EQ(bar.greenEnd, c.bar.greenEnd) << c.level;
    EXPECT_EQ(bar.yellowEnd, c.bar.yellowEnd) << c.level;
    EXPECT_EQ(bar.redEnd, c.bar.redEnd) << c.level;
    EXPECT_EQ(bar.barEnd, c.bar.barEnd) << c.level;
  }
}

}  // namespace
}  // namespace lumo::levelmeter
