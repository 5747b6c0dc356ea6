/*
 * Decides from the current format whether a frame is rendered directly into the destination or
 * aside, and which pattern then maps it. PlanConversion settles the scaled tables first, then the
 * double and full sizes of the other tables, and leaves the rest to one of two table-specific
 * planners. A pattern is a start position and a repeating list of advances for one axis. The plan
 * depends on the format alone, and no state is kept.
 */
#include "controller/conversion_plan.h"

#include "controller/size_classes.h"

namespace lumo::controller {
namespace {

// Step i is the advance after output i; after the last step the list starts again.
constexpr AxisPattern Steps(int32_t start, std::initializer_list<uint8_t> steps) {
  AxisPattern pattern{start, {}, static_cast<uint8_t>(steps.size())};
  int i = 0;
  for (uint8_t step : steps) pattern.steps[i++] = step;
  return pattern;
}

// Drops one extra position after output 0, 24, 48, ...
constexpr AxisPattern EveryTwentyFourth(int32_t start, uint8_t base) {
  // From start 10 with base 1 the outputs read 10, 12, 13, 14 and so on: 24 outputs cover 25
  // positions.
  AxisPattern pattern{start, {}, 24};
  pattern.steps[0] = base + 1;
  for (int i = 1; i < 24; ++i) pattern.steps[i] = base;
  return pattern;
}

// 8 output pixels from every 5: rendered 0, 2 and 4 twice, 1 and 3 once.
constexpr AxisPattern kEnlarge8to5 = Steps(0, {0, 1, 1, 0, 1, 1, 0, 1});
// src(x + x / 5)
constexpr AxisPattern kSkipEveryFifth = Steps(0, {1, 1, 1, 1, 2});
// src(x + x / 16)
constexpr AxisPattern kSkipEverySixteenth =
    Steps(0, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2});
// src(5x / 2)
constexpr AxisPattern kTwoOfFive = Steps(0, {2, 3});
constexpr AxisPattern kDouble = Steps(0, {0, 1});
constexpr AxisPattern kEverySecond = Steps(0, {2});
constexpr AxisPattern kEveryFourth = Steps(0, {4});
// Six output pixels from every five, the first ten columns cut off; rows repeat each fifth.
constexpr AxisPattern kEnlarge6to5Columns = Steps(10, {1, 1, 1, 1, 1, 0});
constexpr AxisPattern kEnlarge6to5Rows = Steps(0, {0, 1, 1, 1, 1, 1});
// Three output pixels from every five.
constexpr AxisPattern Reduce3to5Columns(int32_t first) { return Steps(first, {2, 2, 1}); }
// Gives rows 0, 1, 3, 5, 6, 8, while the columns with their {2, 2, 1} run 24, 26, 28, 29 from a
// start of 24.
constexpr AxisPattern kReduce3to5Rows = Steps(0, {1, 2, 2});

constexpr Resampling kEnlarge6to5{kEnlarge6to5Columns, kEnlarge6to5Rows};

ConversionPlan Straight() { return {true, std::nullopt}; }
ConversionPlan Aside(const Resampling& mapping) { return {false, mapping}; }
ConversionPlan AsideOnly() { return {false, std::nullopt}; }

// Every size cut out of one fixed capture.
ConversionPlan PlanScaledSizes(const CSVideoFormat& format) {
  const bool zoomIn = format.Zoom == 1;
  switch (format.DisplaySize) {
    case kSizeDouble:
      return Aside({kEnlarge8to5, kEnlarge8to5});
    case kSizeFull:
      return Aside({kSkipEveryFifth, kSkipEveryFifth});
    case kSizeQcif:
      // Zoomed in, 16 outputs span 17 positions; otherwise 24 span 49, so the same picture covers
      // far more of the capture.
      if (zoomIn) return Aside({kSkipEverySixteenth, kSkipEverySixteenth});
      return Aside({EveryTwentyFourth(10, 2), EveryTwentyFourth(0, 2)});
    case kSizeHalf:
      if (zoomIn) return Aside({kSkipEveryFifth, kSkipEveryFifth});
      return Aside({kTwoOfFive, kTwoOfFive});
    case kSizeCif:
      return Aside({EveryTwentyFourth(10, 1), EveryTwentyFourth(0, 1)});
    default:
      return AsideOnly();
  }
}

// Sensor windows in the first half of the table, the whole field in the second.
ConversionPlan PlanSplitTable(const CSVideoFormat& format) {
  if (format.Zoom == 1) return Straight();
  switch (format.DisplaySize) {
    case kSizeHalf:
    case kSizeQuarter:
      if (format.HighQuality == 0) return Straight();
      return Aside({kEverySecond, kEverySecond});
    case kSizeCif:
    case kSizeQcif:
      // The two qualities map in opposite directions: high speed makes six pixels from five, high
      // quality keeps three of five.
      if (format.HighQuality == 0) return Aside(kEnlarge6to5);
      return Aside({Reduce3to5Columns(24), kReduce3to5Rows});
    default:
      return Straight();
  }
}

// CIF is resampled even when zoomed in. Double and full sizes were settled by PlanConversion, so
// the default meets only classes outside the four listed.
ConversionPlan PlanClassWindows(const CSVideoFormat& format) {
  if (format.Zoom == 1 && format.DisplaySize != kSizeCif) return Straight();
  switch (format.DisplaySize) {
    case kSizeHalf:
      return Aside({kEverySecond, kEverySecond});
    case kSizeQuarter:
      return Aside({kEveryFourth, kEveryFourth});
    case kSizeCif:
      return Aside(kEnlarge6to5);
    case kSizeQcif:
      return Aside({Reduce3to5Columns(11), kReduce3to5Rows});
    default:
      return AsideOnly();
  }
}

}  // namespace

ConversionPlan PlanConversion(const CSVideoFormat& format) {
  // This test must come first: the scaled sizes have their own patterns for double and full, which
  // the next two tests would replace with plain doubling or direct rendering.
  if ((format.SizeFlags & kScaledSizes) != 0) return PlanScaledSizes(format);
  if (format.DisplaySize == kSizeDouble) return Aside({kDouble, kDouble});
  if (format.DisplaySize == kSizeFull) return Straight();
  if ((format.SizeFlags & kSplitTable) != 0) return PlanSplitTable(format);
  return PlanClassWindows(format);
}

}  // namespace lumo::controller
