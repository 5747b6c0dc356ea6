// Every kernel set this processor runs must give the reference's bytes on any frame, geometry
// and set of factors.
#include <cpuid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "colour/cs_gamma_table.h"
#include "colour/kernel_jobs.h"

namespace lumo::colour {
namespace {

struct Scene {
  std::vector<uint8_t> raw;
  FrameView frame{};
  int32_t destStride = 0;
  int32_t destRows = 0;
};

// A random frame with a random picture rectangle that keeps the neighbourhood margins; a picture
// `pictureWidth` wide when it is given.
Scene RandomScene(std::mt19937& rng, int32_t bytesPerPixel, int32_t pictureWidth = 0) {
  auto pick = [&](int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
  };
  Scene s;
  const int32_t width4 = pictureWidth > 0 ? pictureWidth : pick(1, 40) * 4;
  const int32_t height4 = pick(1, 12) * 4;
  const int32_t left = pick(2, 5);
  const int32_t top = pick(1, 4);
  const int32_t width = left + width4 + pick(2, 9);
  const int32_t height = top + height4 + pick(1, 4);
  s.raw.resize(static_cast<size_t>(width) * height);
  // Mixed content: noise, flat areas and hard edges, so every term of every formula matters.
  const int style = pick(0, 2);
  for (int32_t k = 0; k < height; ++k) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t v;
      if (style == 0) {
        v = static_cast<uint8_t>(pick(0, 255));
      } else if (style == 1) {
        v = ((x / 3 + k / 2) % 2) ? 255 : 0;
      } else {
        v = static_cast<uint8_t>(pick(0, 1) ? pick(0, 20) : pick(230, 255));
      }
      s.raw[static_cast<size_t>(k) * width + x] = v;
    }
  }
  s.frame = {s.raw.data(), width,         height,     left,         left + width4,
             top,          top + height4, pick(0, 3), pick(0, 2040)};
  s.destStride = width4 * bytesPerPixel;
  s.destRows = height4;
  return s;
}

CSGammaTable RandomGamma(std::mt19937& rng) {
  CSGammaTable g;
  const uint16_t choices[] = {0, 10, 14, 18, 22, 30, 7, 40};
  g.Build(choices[std::uniform_int_distribution<int>(0, 7)(rng)]);
  return g;
}

std::vector<int32_t> ProductTable(int32_t factor) {
  std::vector<int32_t> t(8192);
  for (int32_t i = -4096; i < 4096; ++i) t[i + 4096] = i < 0 ? 0 : (i * factor) >> 8;
  return t;
}

int32_t BytesPerPixel(int32_t colorFormat) {
  if (colorFormat == 1 || colorFormat == 2) return 2;
  if (colorFormat == 3 || colorFormat == 4) return 3;
  return 1;
}

// One job of each kind over `frame`, with everyday factors and the products of 460 and 332.
struct EveryKindOfJob {
  EveryKindOfJob(const FrameView& frame, DestView dest, const CSGammaTable& gamma, int32_t format,
                 Workspace room)
      : lumaChroma{frame,
                   dest,
                   gamma.Centre(),
                   &gamma.packing(),
                   t3.data() + 4096,
                   t4.data() + 4096,
                   460,
                   332,
                   3072,
                   510,
                   2176,
                   1,
                   format,
                   room},
        bayer{frame,
              dest,
              gamma.Centre(),
              &gamma.packing(),
              {768, -153, -51, -102, 614, -128, -51, -128, 563},
              512,
              512,
              format,
              room},
        gray{frame, dest, gamma.Centre(), &gamma.packing(), 1, format, room} {}
  EveryKindOfJob(const EveryKindOfJob&) = delete;
  EveryKindOfJob& operator=(const EveryKindOfJob&) = delete;

  const std::vector<int32_t> t3 = ProductTable(460);
  const std::vector<int32_t> t4 = ProductTable(332);
  const LumaChromaJob lumaChroma;
  const BayerJob bayer;
  const GrayJob gray;
};

// Runs `render` with the reference and every other set on the same destination contents.
template <typename Render>
void ExpectSameBytes(std::mt19937& rng, const Scene& scene, Render render, const char* what) {
  std::vector<uint8_t> initial(static_cast<size_t>(scene.destStride) * scene.destRows);
  for (uint8_t& b : initial) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> expected = initial;
  render(ReferenceKernels(), DestView{expected.data(), scene.destStride});
  size_t count = 0;
  const KernelSet* const* sets = AvailableKernelSets(&count);
  for (size_t i = 0; i < count; ++i) {
    std::vector<uint8_t> actual = initial;
    render(*sets[i], DestView{actual.data(), scene.destStride});
    ASSERT_EQ(actual, expected) << what << " with " << sets[i]->name << ", frame "
                                << scene.frame.width << "x" << scene.frame.height << " picture "
                                << scene.frame.left << ".." << scene.frame.right << " x "
                                << scene.frame.top << ".." << scene.frame.bottom << " blk8 "
                                << scene.frame.blk8 << " phase " << scene.frame.cfaPhase;
  }
}

// ExpectSameBytes for one kernel of the sets, given the job without its destination.
template <typename Job>
void ExpectSameBytesOf(std::mt19937& rng, const Scene& scene, const Job& job,
                       void (*KernelSet::*kernel)(const Job&), const char* what) {
  ExpectSameBytes(
      rng, scene,
      [&](const KernelSet& set, DestView dest) {
        Job j = job;
        j.dest = dest;
        (set.*kernel)(j);
      },
      what);
}

TEST(Kernels, ListTheReferenceFirstAndTheFastSetLast) {
  size_t count = 0;
  const KernelSet* const* sets = AvailableKernelSets(&count);
  ASSERT_GE(count, 1u);
  EXPECT_EQ(sets[0], &ReferenceKernels());
  EXPECT_EQ(sets[count - 1], &FastKernels());
}

TEST(Kernels, LumaChromaColourMatchesTheReference) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t format = 1 + trial % 4;
    Scene scene = RandomScene(rng, BytesPerPixel(format));
    std::uniform_int_distribution<int32_t> factor(-32767, 32767);
    std::uniform_int_distribution<int32_t> tableFactor(-1024, 1024);
    // Mostly near the built-in values (where the gamma curve is not saturated), sometimes extreme.
    const bool extreme = trial % 5 == 0;
    const int32_t t3f = extreme ? tableFactor(rng) : 460;
    const int32_t t4f = extreme ? tableFactor(rng) : 332;
    const std::vector<int32_t> t3 = ProductTable(t3f);
    const std::vector<int32_t> t4 = ProductTable(t4f);
    const CSGammaTable gamma = RandomGamma(rng);
    std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
    LumaChromaJob job{scene.frame,
                      {},
                      gamma.Centre(),
                      &gamma.packing(),
                      t3.data() + 4096,
                      t4.data() + 4096,
                      t3f,
                      t4f,
                      extreme ? factor(rng) : 1228 + static_cast<int32_t>(rng() % 6000),
                      extreme ? factor(rng) : 204 + static_cast<int32_t>(rng() % 1100),
                      extreme ? factor(rng) : 870 + static_cast<int32_t>(rng() % 4500),
                      static_cast<int32_t>(rng() % 3),
                      format,
                      {workspace.data(), workspace.size()}};
    ExpectSameBytesOf(rng, scene, job, &KernelSet::lumaChroma, "luma/chroma colour");
  }
}

TEST(Kernels, BayerColourMatchesTheReference) {
  std::mt19937 rng(12);
  for (int trial = 0; trial < 300; ++trial) {
    const int32_t format = 1 + trial % 4;
    Scene scene = RandomScene(rng, BytesPerPixel(format));
    std::uniform_int_distribution<int32_t> factor(-32767, 32767);
    const bool extreme = trial % 5 == 0;
    const CSGammaTable gamma = RandomGamma(rng);
    std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
    BayerJob job{scene.frame,
                 {},
                 gamma.Centre(),
                 &gamma.packing(),
                 {768, -153, -51, -102, 614, -128, -51, -128, 563},
                 extreme ? factor(rng) : 204 + static_cast<int32_t>(rng() % 1100),
                 extreme ? factor(rng) : 204 + static_cast<int32_t>(rng() % 1100),
                 format,
                 {workspace.data(), workspace.size()}};
    for (int32_t& m : job.matrix) {
      m = extreme ? factor(rng) : m * (40 + static_cast<int32_t>(rng() % 210)) / 100;
    }
    ExpectSameBytesOf(rng, scene, job, &KernelSet::bayer, "Bayer colour");
  }
}

TEST(Kernels, GreyMatchesTheReference) {
  std::mt19937 rng(13);
  const int32_t formats[] = {0, 6, 7, 8};
  for (int trial = 0; trial < 400; ++trial) {
    Scene scene = RandomScene(rng, 1);
    const CSGammaTable gamma = RandomGamma(rng);
    std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
    const GrayJob job{scene.frame,
                      {},
                      gamma.Centre(),
                      &gamma.packing(),
                      static_cast<int32_t>(rng() % 3),
                      formats[trial % 4],
                      {workspace.data(), workspace.size()}};
    ExpectSameBytesOf(rng, scene, job, &KernelSet::lumaChromaGray, "luma/chroma grey");
    ExpectSameBytesOf(rng, scene, job, &KernelSet::bayerGray, "Bayer grey");
  }
}

// Every gamma index a grey pixel can reach, through every gamma table near the ones on offer (the
// sets with lookups in registers take some of them and leave the others): bands of three lines
// of one sample value 0..255 put 4 x value less the black level on the bands' middle lines.
TEST(Kernels, GreyMatchesTheReferenceOnEveryIndexForEveryGamma) {
  std::mt19937 rng(17);
  constexpr int32_t kWidth = 64;
  constexpr int32_t kBands = 256;
  Scene scene;
  const int32_t width = kWidth + 4;
  const int32_t height = 3 * kBands + 2;
  scene.raw.resize(static_cast<size_t>(width) * height);
  for (int32_t k = 0; k < height; ++k) {
    const uint8_t value = static_cast<uint8_t>(std::min((k - 1) / 3, kBands - 1));
    std::fill_n(scene.raw.begin() + static_cast<ptrdiff_t>(k) * width, width, value);
  }
  scene.destStride = kWidth;
  scene.destRows = 3 * kBands;
  std::vector<int32_t> workspace(FastWorkspaceEntries(width));
  CSGammaTable gamma;
  for (uint16_t g = 0; g <= 40; ++g) {
    gamma.Build(g);
    // Black levels 0, 2, 4, 6 take 0..3 off the index, so every index 0..1020 is met.
    for (int32_t blk8 = 0; blk8 <= 6; blk8 += 2) {
      scene.frame = {scene.raw.data(), width, height, 2, 2 + kWidth, 1, 1 + 3 * kBands, 0, blk8};
      const GrayJob job{scene.frame,
                        {},
                        gamma.Centre(),
                        &gamma.packing(),
                        0,
                        0,
                        {workspace.data(), workspace.size()}};
      ExpectSameBytesOf(rng, scene, job, &KernelSet::bayerGray, "Bayer grey over every index");
    }
  }
}

// Picture widths around the vector lengths of every set (8 and 16 lanes, in pixels and in 2x2
// blocks, and rows packed 64 pixels at a time): the narrowest a vector path takes, tails that
// overlap the vector before, widths only the plain path takes, and rows of several whole vectors
// with and without an overlapping tail.
constexpr int32_t kEdgeWidths[] = {4,  6,  8,  10, 14, 16, 18, 22, 28, 30,
                                   32, 34, 36, 46, 62, 64, 66, 96, 98, 130};

TEST(Kernels, EdgeWidthsAndFactorLimitsMatchTheReference) {
  std::mt19937 rng(14);
  // Factors at the limits of the narrow arithmetic and just past them.
  const int32_t gains[] = {8192, -8192, 8193, -8193, 512, 0};
  // Red, green and blue factors: the largest red and blue whose products still fit 16 bits, just
  // past that, the built-in ones, the extremes and the smallest.
  const int32_t factors[][3] = {{11957, 1000, -9398},   {11958, 1000, 1000}, {3072, 510, 2176},
                                {32767, -32767, 32767}, {0, 0, 0},           {1, -1, 1}};
  const int32_t matrixFactors[] = {32767, -32767, 3072, 1, 0};
  const int32_t blackLevels[] = {0, 2040, 777};
  for (int32_t width : kEdgeWidths) {
    for (int32_t format = 1; format <= 4; ++format) {
      for (int trial = 0; trial < 6; ++trial) {
        // Odd widths only where every pixel is computed on its own (the STILL luma/chroma path).
        const int32_t pictureWidth = (format == 2 || format == 4) && trial == 5 ? width + 1 : width;
        Scene scene = RandomScene(rng, BytesPerPixel(format), pictureWidth);
        scene.frame.blk8 = blackLevels[trial % 3];
        scene.frame.cfaPhase = trial % 4;
        const CSGammaTable gamma = RandomGamma(rng);
        std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
        const int32_t m = matrixFactors[trial % 5];
        const std::vector<int32_t> t3 = ProductTable(trial % 2 ? 1024 : -1024);
        const std::vector<int32_t> t4 = ProductTable(trial % 2 ? -1024 : 332);
        const LumaChromaJob lumaChroma{scene.frame,
                                       {},
                                       gamma.Centre(),
                                       &gamma.packing(),
                                       t3.data() + 4096,
                                       t4.data() + 4096,
                                       trial % 2 ? 1024 : -1024,
                                       trial % 2 ? -1024 : 332,
                                       factors[trial][0],
                                       factors[trial][1],
                                       factors[trial][2],
                                       trial % 3,
                                       format,
                                       {workspace.data(), workspace.size()}};
        ExpectSameBytesOf(rng, scene, lumaChroma, &KernelSet::lumaChroma,
                          "luma/chroma colour at an edge");
        const GrayJob gray{scene.frame,
                           {},
                           gamma.Centre(),
                           &gamma.packing(),
                           trial % 3,
                           format == 1 ? 0 : 5 + format,
                           {workspace.data(), workspace.size()}};
        ExpectSameBytesOf(rng, scene, gray, &KernelSet::lumaChromaGray,
                          "luma/chroma grey at an edge");
        ExpectSameBytesOf(rng, scene, gray, &KernelSet::bayerGray, "Bayer grey at an edge");
        if (pictureWidth % 2 != 0) continue;
        BayerJob bayer{scene.frame,
                       {},
                       gamma.Centre(),
                       &gamma.packing(),
                       {m, -m, m, m, m, -m, -m, m, m},
                       gains[trial],
                       gains[5 - trial],
                       format,
                       {workspace.data(), workspace.size()}};
        ExpectSameBytesOf(rng, scene, bayer, &KernelSet::bayer, "Bayer colour at an edge");
      }
    }
  }
}

// A picture that leaves only the margins its neighbourhoods need, so that its last raw line and
// column end the frame's memory: a kernel that reads past what it needs reads past the frame
// (which AddressSanitizer reports).
TEST(Kernels, PicturesAtTheFrameEndMatchTheReference) {
  std::mt19937 rng(18);
  for (int32_t width : kEdgeWidths) {
    for (int32_t format = 0; format <= 8; ++format) {
      Scene scene = RandomScene(rng, BytesPerPixel(format), width);
      const int32_t frameWidth = width + 4;
      const int32_t frameHeight = scene.destRows + 2;
      scene.raw.resize(static_cast<size_t>(frameWidth) * frameHeight);
      scene.raw.shrink_to_fit();
      for (uint8_t& sample : scene.raw) sample = static_cast<uint8_t>(rng());
      scene.frame = {scene.raw.data(), frameWidth, frameHeight,     2, 2 + width, 1,
                     frameHeight - 1,  format % 4, 8 * (format + 1)};
      const CSGammaTable gamma = RandomGamma(rng);
      std::vector<int32_t> workspace(FastWorkspaceEntries(frameWidth));
      const EveryKindOfJob jobs(scene.frame, {}, gamma, format,
                                {workspace.data(), workspace.size()});
      ExpectSameBytesOf(rng, scene, jobs.lumaChroma, &KernelSet::lumaChroma,
                        "luma/chroma colour at the frame end");
      ExpectSameBytesOf(rng, scene, jobs.bayer, &KernelSet::bayer, "Bayer colour at the frame end");
      ExpectSameBytesOf(rng, scene, jobs.gray, &KernelSet::lumaChromaGray,
                        "luma/chroma grey at the frame end");
      ExpectSameBytesOf(rng, scene, jobs.gray, &KernelSet::bayerGray,
                        "Bayer grey at the frame end");
    }
  }
}

// The colour products take a short form while the factors (and, for green, the table factors)
// leave room in a lane; at those limits and one past them both forms must give the reference.
TEST(Kernels, LumaChromaProductFormsMatchTheReferenceAtTheirLimits) {
  std::mt19937 rng(16);
  struct Limits {
    int32_t kr, kg, kb, tableFactor;
  };
  const Limits limits[] = {{4095, 1023, 4095, 739},    {4096, 1023, 4095, 739},
                           {4095, 1024, 4095, 739},    {4095, 1023, 4096, 739},
                           {4095, 1023, 4095, 740},    {-4095, -1023, -4095, -739},
                           {-4096, -1024, -4096, -740}};
  for (const Limits& l : limits) {
    for (int32_t format = 1; format <= 4; ++format) {
      for (int32_t width : {32, 66}) {
        Scene scene = RandomScene(rng, BytesPerPixel(format), width);
        const CSGammaTable gamma = RandomGamma(rng);
        std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
        const std::vector<int32_t> table = ProductTable(l.tableFactor);
        const LumaChromaJob job{scene.frame,
                                {},
                                gamma.Centre(),
                                &gamma.packing(),
                                table.data() + 4096,
                                table.data() + 4096,
                                l.tableFactor,
                                l.tableFactor,
                                l.kr,
                                l.kg,
                                l.kb,
                                2,
                                format,
                                {workspace.data(), workspace.size()}};
        ExpectSameBytesOf(rng, scene, job, &KernelSet::lumaChroma,
                          "luma/chroma colour at a product limit");
      }
    }
  }
}

// A gamma table no curve gives: a dip in the middle (so the five-bit value falls) and, when
// asked, ends that are not flat. The fast kernels must still give the reference's bytes.
struct OddGamma {
  std::vector<uint8_t> entries;
  GammaPacking packing{};

  explicit OddGamma(bool flatEnds) : entries(2 * kGammaHalfSpan) {
    const CSGammaTable curve;
    for (int32_t i = -kGammaHalfSpan; i < kGammaHalfSpan; ++i) {
      entries[i + kGammaHalfSpan] = curve(i);
    }
    for (int32_t i = 400; i < 420; ++i) entries[i + kGammaHalfSpan] = 20;
    if (!flatEnds) {
      entries[kGammaHalfSpan - 7] = 99;
      entries[kGammaHalfSpan + 2000] = 3;
    }
    packing.Build(Centre());
  }
  const uint8_t* Centre() const { return entries.data() + kGammaHalfSpan; }
};

TEST(Kernels, GammaTablesNoCurveGivesMatchTheReference) {
  std::mt19937 rng(15);
  for (bool flatEnds : {true, false}) {
    const OddGamma gamma(flatEnds);
    for (int trial = 0; trial < 40; ++trial) {
      const int32_t format = 1 + trial % 4;
      Scene scene = RandomScene(rng, BytesPerPixel(format), 64);
      std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
      const std::vector<int32_t> t3 = ProductTable(460);
      const std::vector<int32_t> t4 = ProductTable(332);
      const LumaChromaJob lumaChroma{scene.frame,
                                     {},
                                     gamma.Centre(),
                                     &gamma.packing,
                                     t3.data() + 4096,
                                     t4.data() + 4096,
                                     460,
                                     332,
                                     6000,
                                     1000,
                                     5000,
                                     2,
                                     format,
                                     {workspace.data(), workspace.size()}};
      ExpectSameBytesOf(rng, scene, lumaChroma, &KernelSet::lumaChroma,
                        "luma/chroma colour through an odd gamma table");
      const BayerJob bayer{scene.frame,
                           {},
                           gamma.Centre(),
                           &gamma.packing,
                           {2000, -400, -100, -300, 1600, -300, -100, -300, 1500},
                           900,
                           700,
                           format,
                           {workspace.data(), workspace.size()}};
      ExpectSameBytesOf(rng, scene, bayer, &KernelSet::bayer,
                        "Bayer colour through an odd gamma table");
      const GrayJob gray{scene.frame,
                         {},
                         gamma.Centre(),
                         &gamma.packing,
                         2,
                         trial % 2 ? 0 : 8,
                         {workspace.data(), workspace.size()}};
      ExpectSameBytes(
          rng, scene,
          [&](const KernelSet& set, DestView dest) {
            GrayJob j = gray;
            j.dest = dest;
            set.lumaChromaGray(j);
            set.bayerGray(j);
          },
          "grey through an odd gamma table");
    }
  }
}

// The state components XGETBV(1) reports in use; bit 2 is the upper halves of the 256-bit
// registers, bit 6 those of the 512-bit ones. -1 where the processor cannot tell.
int64_t VectorStateInUse() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) || (eax & (1u << 2)) == 0) return -1;
  uint32_t low, high;
  asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
  return low | (int64_t{high} << 32);
}
constexpr int64_t kUpperHalves = (1 << 2) | (1 << 6);

// Code built for SSE that runs after a kernel with the upper halves left set pays a merge on every
// instruction; the host's own code after DoCS ran a third slower that way.
TEST(Kernels, EveryKernelReturnsWithTheUpperHalvesClear) {
  if (VectorStateInUse() < 0) GTEST_SKIP() << "XGETBV(1) not available";
  std::mt19937 rng(16);
  const CSGammaTable gamma = RandomGamma(rng);
  size_t count = 0;
  const KernelSet* const* sets = AvailableKernelSets(&count);
  for (int32_t format = 0; format <= 8; ++format) {
    Scene scene = RandomScene(rng, BytesPerPixel(format), 128);
    std::vector<int32_t> workspace(FastWorkspaceEntries(scene.frame.width));
    std::vector<uint8_t> pixels(static_cast<size_t>(scene.destStride) * scene.destRows);
    const DestView dest{pixels.data(), scene.destStride};
    const EveryKindOfJob jobs(scene.frame, dest, gamma, format,
                              {workspace.data(), workspace.size()});
    for (size_t i = 0; i < count; ++i) {
      const KernelSet& set = *sets[i];
      set.lumaChroma(jobs.lumaChroma);
      EXPECT_EQ(VectorStateInUse() & kUpperHalves, 0) << set.name << " luma/chroma " << format;
      set.bayer(jobs.bayer);
      EXPECT_EQ(VectorStateInUse() & kUpperHalves, 0) << set.name << " Bayer " << format;
      set.lumaChromaGray(jobs.gray);
      EXPECT_EQ(VectorStateInUse() & kUpperHalves, 0) << set.name << " luma/chroma grey " << format;
      set.bayerGray(jobs.gray);
      EXPECT_EQ(VectorStateInUse() & kUpperHalves, 0) << set.name << " Bayer grey " << format;
    }
  }
}

}  // namespace
}  // namespace lumo::colour
