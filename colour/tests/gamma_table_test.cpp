#include <gtest/gtest.h>

#include <bit>

#include "colour/cs_gamma_table.h"

namespace lumo::colour {
namespace {

struct GammaSample {
  uint16_t gamma;
  int32_t index;
  int expected;
};

TEST(GammaTable, MatchesTheCurveAtTheSamplePoints) {
  const GammaSample samples[] = {
      {18, 16, 11},    {18, 64, 44},   {18, 128, 89},  {18, 129, 90},  {18, 300, 144},
      {18, 600, 211},  {18, 723, 234}, {18, 724, 235}, {18, 850, 243}, {18, 900, 246},
      {18, 1022, 254}, {10, 128, 41},  {10, 400, 129}, {0, 600, 211},  {0, 128, 89},
  };
  CSGammaTable table;
  for (const GammaSample& s : samples) {
    table.Build(s.gamma);
    EXPECT_EQ(table(s.index), s.expected) << "gamma " << s.gamma << " index " << s.index;
  }
}

TEST(GammaTable, EveryGammaIsZeroBelowBlackAndSaturatesAboveTheTable) {
  CSGammaTable table;
  for (uint16_t gamma : {0, 10, 14, 18, 22, 1, 255, 65535}) {
    table.Build(gamma);
    EXPECT_EQ(table(-5), 0);
    EXPECT_EQ(table(-1000000), 0);
    EXPECT_EQ(table(0), 0);
    EXPECT_EQ(table(724), 235) << gamma;
    EXPECT_EQ(table(1023), 255);
    EXPECT_EQ(table(5000), 255);
    EXPECT_EQ(table(2000000000), 255);
    for (int32_t i = 1; i < 1023; ++i) ASSERT_LE(table(i - 1), table(i)) << gamma << " at " << i;
  }
}

// The five-bit segments, read as the vector kernels read them.
int FiveBitsFromSegments(const GammaPacking& p, int32_t entry) {
  const int32_t segment = entry / kFiveBitSegmentWidth;
  const int32_t offset = entry % kFiveBitSegmentWidth;
  int value = p.fiveBitBase[segment];
  for (int32_t j = 0; j < kFiveBitStepsPerSegment; ++j)
    value += offset > p.fiveBitSteps[j][segment];
  return value;
}

TEST(GammaTable, FiveBitSegmentsGiveTheTopBitsForTheGammasOnOffer) {
  CSGammaTable table;
  for (uint16_t gamma : {0, 10, 14, 18, 22, 30, 1, 7, 40, 255}) {
    table.Build(gamma);
    const GammaPacking& p = table.packing();
    const bool onOffer = gamma == 0 || (gamma >= 10 && gamma <= 30);
    EXPECT_TRUE(!onOffer || p.fiveBitCountable) << gamma;
    if (!p.fiveBitCountable) continue;
    for (int32_t entry = 0; entry < kPackEntries; ++entry) {
      ASSERT_EQ(FiveBitsFromSegments(p, entry), p.gray[entry] >> 3) << gamma << " at " << entry;
    }
  }
}

// The unit segments, read as the register lookups read them: the base plus the count of the
// step mask's bits up to the offset.
int UnitSegmentsValue(const GammaPacking& p, int32_t entry) {
  const int32_t segment = entry / kUnitSegmentWidth;
  const int32_t offset = entry % kUnitSegmentWidth;
  const uint32_t upTo = (2u << offset) - 1;
  return p.unitBase[segment] + std::popcount(static_cast<uint32_t>(p.unitSteps[segment] & upTo));
}

// Every Gamma the record can hold, every entry: where the segments claim to hold the table they
// give its every byte, and they hold it for every gamma whose table never rises by two.
TEST(GammaTable, UnitSegmentsGiveEveryEntryForEveryGamma) {
  CSGammaTable table;
  for (uint32_t gamma = 0; gamma <= 0xFFFF; ++gamma) {
    table.Build(static_cast<uint16_t>(gamma));
    const GammaPacking& p = table.packing();
    bool risesByOne = true;
    for (int32_t entry = 1; entry < kPackEntries; ++entry) {
      const int rise = table(entry) - table(entry - 1);
      if (rise != 0 && rise != 1) risesByOne = false;
    }
    ASSERT_EQ(p.unitStepped, risesByOne) << gamma;
    if (!p.unitStepped) continue;
    for (int32_t entry = 0; entry < kPackEntries; ++entry) {
      ASSERT_EQ(UnitSegmentsValue(p, entry), table(entry)) << gamma << " at " << entry;
    }
  }
}

TEST(GammaTable, UnitSegmentsHoldTheGammasOnOffer) {
  CSGammaTable table;
  for (uint16_t gamma : {0, 4, 10, 14, 18, 22, 28}) {
    table.Build(gamma);
    EXPECT_TRUE(table.packing().unitStepped) << gamma;
  }
  // Steeper ends rise by two somewhere; those tables are packed from the tables.
  for (uint16_t gamma : {1, 3, 29, 40, 65535}) {
    table.Build(gamma);
    EXPECT_FALSE(table.packing().unitStepped) << gamma;
  }
}

TEST(GammaTable, ZeroBuildsTheSameTableAsEighteen) {
  CSGammaTable zero;
  zero.Build(0);
  CSGammaTable eighteen;
  eighteen.Build(18);
  for (int32_t i = -10; i < 1100; ++i) ASSERT_EQ(zero(i), eighteen(i)) << i;
}

}  // namespace
}  // namespace lumo::colour
