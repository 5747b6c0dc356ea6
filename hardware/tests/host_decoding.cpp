/*
 * Decodes raw frames in integer arithmetic to get the black level, brightness and colour that
 * tests compare. DefaultGeometry places the active area and the black column within a row.
 * BlackLevel8 averages that column at eight times scale, and Brightness and both colour functions
 * subtract its result. The colour functions take the same kind of frame but differ in method: one
 * works through luma and colour differences, the other averages each kind of Bayer site.
 */
#include "hardware/tests/host_decoding.h"

namespace lumo::hardware::test {
namespace {

constexpr int kCfaPhase = 1;
constexpr int kRed = 3072;
constexpr int kGreen = 510;
constexpr int kBlue = 2176;
constexpr int kBayerGain = 512;

// There is no bounds check; callers have to keep k and x inside the frame.
int S(const std::vector<uint8_t>& f, const Row& row, int k, int x) {
  return f[static_cast<size_t>(k) * row.frameWidth + x];
}

// Scales by 460/256 and cuts negatives to zero: 100 gives 46000 >> 8 = 179.
int T3(int i) { return i < 0 ? 0 : (i * 460) >> 8; }
int T4(int i) { return i < 0 ? 0 : (i * 332) >> 8; }

// The weights add up to zero, so a flat level cancels out. The sign flips with the column, so odd
// columns of 30 and even ones of 20 give 40 at either parity.
int Cd(const std::vector<uint8_t>& f, const Row& row, int k, int x) {
  const int sigma = ((x - kCfaPhase) % 2 == 0) ? 1 : -1;
  return sigma * (-S(f, row, k, x - 1) + 3 * S(f, row, k, x) - 3 * S(f, row, k, x + 1) +
                  S(f, row, k, x + 2));
}

}  // namespace

Geometry DefaultGeometry(const Row& row) {
  Geometry g{};
  g.activeLeft = 2;
  g.activeTop = 1;
  const int width = ((row.frameWidth - row.rightMargin - 2 * g.activeLeft) / 4) * 4;
  g.activeRight = g.activeLeft + width;
  const int height = ((row.frameHeight - 2 * g.activeTop) / 4) * 4;
  g.activeBottom = g.activeTop + height;
  // For kL1Full the active columns run from 2 up to 642 and the black column is 8 + 642 + 2 - 1 =
  // 651, inside the right margin. For kS1Full it is 324, the last column.
  g.blackColumn = (row.rightMargin + 1) / 2 + g.activeRight + g.activeLeft - 1;
  return g;
}

int BlackLevel8(const std::vector<uint8_t>& frame, const Row& row, const Geometry& g) {
  int sum = 0;
  for (int k = g.activeTop; k <= g.activeBottom - 2; ++k) sum += S(frame, row, k, g.blackColumn);
  return sum * 8 / (g.activeBottom - g.activeTop - 1);
}

int Brightness(const std::vector<uint8_t>& frame, const Row& row, const Geometry& g) {
  const int width = g.activeRight - g.activeLeft;
  const int height = g.activeBottom - g.activeTop;
  // Kept even so that each step lands on the same kind of colour site. The active width must be at
  // least 20, or the step is zero.
  const int step = (width / 10) & ~1;
  int sums[4] = {};
  for (int y = g.activeTop + step; y < g.activeBottom; y += step) {
    for (int x = g.activeLeft + step; x < g.activeRight; x += step) {
      sums[0] += S(frame, row, y, x);
      sums[1] += S(frame, row, y, x + 1);
      sums[2] += S(frame, row, y + 1, x);
      sums[3] += S(frame, row, y + 1, x + 1);
    }
  }
  const int n = (width / step - 1) * (height / step - 1);
  const int means = sums[0] / n + sums[1] / n + sums[2] / n + sums[3] / n;
  // Doubling the four quotients gives eight times their average, the scale of the black level; the
  // shift returns to sample units.
  return (2 * means - BlackLevel8(frame, row, g)) >> 3;
}

Colour LumaChromaColour(const std::vector<uint8_t>& f, const Row& row, int blk8, int x0, int x1,
                        int y0, int y1) {
  Colour sum{};
  int count = 0;
  // Neighbouring samples are read, so the area must leave a line free above and below, one column
  // on the left and two on the right.
  for (int k = y0; k < y1; ++k) {
    for (int x = x0; x < x1; ++x) {
      // The weights add up to 8, matching the scale of blk8.
      const int y =
          S(f, row, k, x - 1) + 3 * S(f, row, k, x) + 3 * S(f, row, k, x + 1) + S(f, row, k, x + 2);
      const int ybl = y - blk8;
      // Each line carries one of the two colour differences; the other is averaged from the lines
      // above and below.
      const int cv = (Cd(f, row, k - 1, x) + Cd(f, row, k + 1, x)) >> 1;
      const int u = (k % 2 == 1) ? -Cd(f, row, k, x) : -cv;
      const int v = (k % 2 == 1) ? cv : Cd(f, row, k, x);
      sum.red += ((u + (ybl >> 3) + (ybl >> 4)) * kRed) >> 9;
      sum.green += ((ybl + (ybl >> 3) - T3(u) - T4(v)) * kGreen) >> 9;
      sum.blue += ((v + (ybl >> 2) - (u >> 2)) * kBlue) >> 9;
      ++count;
    }
  }
  return {sum.red / count, sum.green / count, sum.blue / count};
}

Colour BayerColour(const std::vector<uint8_t>& f, const Row& row, int blk8, int x0, int x1, int y0,
                   int y1) {
  // Over a flat area every pixel's three inputs are four times the mean of its kind of site;
  // green sites sit at (even column, odd line) and (odd column, even line) of the frame.
  double sites[3] = {};  // red, green, blue
  int counts[3] = {};
  for (int k = y0; k < y1; ++k) {
    for (int x = x0; x < x1; ++x) {
      const int v = S(f, row, k, x) - (blk8 >> 3);
      const bool oddLine = k % 2 == 1;
      const bool oddColumn = x % 2 == 1;
      const int kind = oddLine == oddColumn ? (oddLine ? 0 : 2) : 1;
      sites[kind] += kind == 1 ? v : (v * kBayerGain) >> 8;
      ++counts[kind];
    }
  }
  // The area must span at least two lines and two columns so that no count is zero.
  return {4 * sites[0] / counts[0], 4 * sites[1] / counts[1], 4 * sites[2] / counts[2]};
}

}  // namespace lumo::hardware::test
