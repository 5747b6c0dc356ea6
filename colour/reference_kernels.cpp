// The plain kernels: every output value computed from the raw samples by the formulas, one pixel
// at a time, with no line stores. They define the bytes the fast kernels must reproduce.
#include "colour/kernel_jobs.h"
#include "colour/pixel_output.h"

namespace lumo::colour {
namespace {

// Luminance of the 4-column neighbourhood, with the two border columns of the picture.
int32_t LumaAt(const FrameView& f, int32_t k, int32_t x) {
  // The weights 1, 3, 3, 1 sum to eight, the scale of blk8. One column outside the picture they
  // would reach left - 2 or right + 2, so samples x and x + 1 are weighted 4 and 4 there, which
  // keeps the sum: two samples of 50 still give 400.
  if (x == f.left - 1) return 4 * (f.at(k, f.left - 1) + f.at(k, f.left));
  if (x == f.right) return 4 * (f.at(k, f.right) + f.at(k, f.right + 1));
  return f.at(k, x - 1) + 3 * f.at(k, x) + 3 * f.at(k, x + 1) + f.at(k, x + 2);
}

// The weights sum to zero, so flat areas give 0 and black needs no subtraction. The sign
// alternates with the column and the parity test undoes that: samples 10, 20, 10, 20 give 40, and
// one column on 20, 10, 20, 10 give -40, which is negated.
int32_t ColourDifferenceAt(const FrameView& f, int32_t k, int32_t x) {
  const int32_t d = -f.at(k, x - 1) + 3 * f.at(k, x) - 3 * f.at(k, x + 1) + f.at(k, x + 2);
  return ((x - f.cfaPhase) % 2 == 0) ? d : -d;
}

// Works at full resolution. A line carries one of the two colour differences, so the other is the
// mean of the lines above and below. Lines top - 1 to bottom and columns left - 1 to right + 1
// must be readable.
void LumaChromaStill(const LumaChromaJob& job) {
  const FrameView& f = job.frame;
  const bool bits24 = IsColour24(job.colorFormat);
  const int32_t shift = job.sharpness + 1;
  for (int32_t k = f.top; k < f.bottom; ++k) {
    uint8_t* row = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k);
    for (int32_t x = f.left; x < f.right; ++x) {
      const int32_t y = LumaAt(f, k, x);
      const int32_t ybl = y - f.blk8;
      const int32_t cd = ColourDifferenceAt(f, k, x);
      const int32_t cv = (ColourDifferenceAt(f, k - 1, x) + ColourDifferenceAt(f, k + 1, x)) >> 1;
      // Parity is that of the frame line, not of the line within the picture, so moving top by one
      // does not swap u and v.
      const int32_t u = (k % 2 != 0) ? -cd : -cv;
      const int32_t v = (k % 2 != 0) ? cv : cd;
      const int32_t red = ((u + (ybl >> 3) + (ybl >> 4)) * job.kr) >> 9;
      // With 8-bit samples u and v stay within -1020..1020, inside both tables, so they need no
      // clamp.
      const int32_t green = ((ybl + (ybl >> 3) - job.t3[u] - job.t4[v]) * job.kg) >> 9;
      const int32_t blue = ((v + (ybl >> 2) - (u >> 2)) * job.kb) >> 9;
      // Black cancels in these second differences, hence y and not ybl. The horizontal one has
      // twice the weight of the vertical.
      const int32_t edge = (((2 * y - LumaAt(f, k, x - 1) - LumaAt(f, k, x + 1)) >> 3) +
                            ((2 * y - LumaAt(f, k - 1, x) - LumaAt(f, k + 1, x)) >> 4))
                           << shift;
      StoreColour(row, x - f.left, bits24, GammaAt(job.gamma, blue + edge),
                  GammaAt(job.gamma, green + edge), GammaAt(job.gamma, red + edge));
    }
  }
}

// A 2x2 block shares u, v, red and blue, the last two using the first line's luminance; green is
// worked out per line and the edge per pixel. Each pass writes two rows and two columns, so the
// picture's width and height must be even. Reads span columns left - 2 to right + 1.
void LumaChromaFast(const LumaChromaJob& job) {
  const FrameView& f = job.frame;
  const bool bits24 = IsColour24(job.colorFormat);
  const int32_t shift = job.sharpness + 1;
  for (int32_t k = f.top; k < f.bottom; k += 2) {
    uint8_t* rowA = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k);
    uint8_t* rowB = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k + 1);
    for (int32_t x = f.left; x < f.right; x += 2) {
      auto a = [&](int32_t d) { return f.at(k, x + d); };
      auto b = [&](int32_t d) { return f.at(k + 1, x + d); };
      const int32_t yabl = 2 * a(-1) + 4 * a(0) + 2 * a(1) - f.blk8;
      const int32_t ybbl = 2 * b(-1) + 4 * b(0) + 2 * b(1) - f.blk8;
      const int32_t u = 4 * a(0) - 2 * a(-1) - 2 * a(1);
      const int32_t v = 2 * b(-1) + 2 * b(1) - 4 * b(0);
      const int32_t red = ((u + (yabl >> 3) + (yabl >> 4)) * job.kr) >> 9;
      const int32_t blue = ((v + (yabl >> 2) - (u >> 2)) * job.kb) >> 9;
      const int32_t greenA = ((yabl + (yabl >> 3) - job.t3[u] - job.t4[v]) * job.kg) >> 9;
      const int32_t greenB = ((ybbl + (ybbl >> 3) - job.t3[u] - job.t4[v]) * job.kg) >> 9;
      const int32_t edges[4] = {
          ((2 * a(0) - a(-2) - a(2)) >> 2) << shift,
          ((2 * a(1) + a(2) - a(3) - a(-1) - a(0)) >> 2) << shift,
          ((2 * b(0) - b(-2) - b(2)) >> 2) << shift,
          ((2 * b(1) + b(2) - b(3) - b(-1) - b(0)) >> 2) << shift,
      };
      for (int32_t p = 0; p < 4; ++p) {
        const int32_t green = p < 2 ? greenA : greenB;
        const int32_t e = edges[p];
        StoreColour(p < 2 ? rowA : rowB, x - f.left + (p & 1), bits24, GammaAt(job.gamma, blue + e),
                    GammaAt(job.gamma, green + e), GammaAt(job.gamma, red + e));
      }
    }
  }
}

void LumaChroma(const LumaChromaJob& job) {
  if (job.colorFormat == 2 || job.colorFormat == 4) LumaChromaStill(job);
  if (job.colorFormat == 1 || job.colorFormat == 3) LumaChromaFast(job);
}

// The three primaries (B', G', R') at each site of a 2x2 block whose green origin is (k, x),
// from sample values `s(dk, dx)`, minus `black`.
struct Primaries {
  int32_t blue;
  int32_t green;
  int32_t red;
};

// Each primary is a sum of total weight four, so `black` must be four times the black sample, or 0
// if it is already subtracted. A full-scale sample gives 4 * 255 = 1020, just under
// kGammaTopIndex. Bit 1 of `site` is the line and bit 0 the column.
template <typename Sample>
Primaries BayerPrimaries(int32_t site, const Sample& s, int32_t black) {
  switch (site) {
    case 0:  // green on a red line
      return {2 * (s(-1, 0) + s(1, 0)) - black, 4 * s(0, 0) - black,
              2 * (s(0, -1) + s(0, 1)) - black};
    case 1:  // red
      return {s(-1, 0) + s(-1, 2) + s(1, 0) + s(1, 2) - black,
              s(0, 0) + s(0, 2) + s(-1, 1) + s(1, 1) - black, 4 * s(0, 1) - black};
    case 2:  // blue
      return {4 * s(1, 0) - black, s(0, 0) + s(2, 0) + s(1, -1) + s(1, 1) - black,
              s(0, -1) + s(0, 1) + s(2, -1) + s(2, 1) - black};
    default:  // green on a blue line
      return {2 * (s(1, 0) + s(1, 2)) - black, 4 * s(1, 1) - black,
              2 * (s(0, 1) + s(2, 1)) - black};
  }
}

// Fast formats apply the gains to the samples before interpolating; still formats interpolate raw
// samples and mix the primaries through the matrix. Both need even picture sides and one readable
// sample all round.
void Bayer(const BayerJob& job) {
  if (!IsColourFormat(job.colorFormat)) return;
  const FrameView& f = job.frame;
  const bool bits24 = IsColour24(job.colorFormat);
  const bool fast = IsFastFormat(job.colorFormat);
  const int32_t* m = job.matrix;
  const int32_t b8 = f.blk8 >> 3;
  // FAST: black-subtracted samples with the gains of the red and blue sites.
  auto scaled = [&](int32_t line, int32_t column) {
    const int32_t v = f.at(line, column) - b8;
    // In the margin these differences are -1, whose remainder is -1 and not 1, so parity is tested
    // against 0.
    const bool redLine = (line - f.top) % 2 == 0;
    const bool evenColumn = (column - f.left) % 2 == 0;
    if (redLine && !evenColumn) return (v * job.redGain) >> 8;
    if (!redLine && evenColumn) return (v * job.blueGain) >> 8;
    return v;
  };
  for (int32_t k = f.top; k < f.bottom; k += 2) {
    for (int32_t x = f.left; x < f.right; x += 2) {
      auto raw = [&](int32_t dk, int32_t dx) { return f.at(k + dk, x + dx); };
      auto gained = [&](int32_t dk, int32_t dx) { return scaled(k + dk, x + dx); };
      for (int32_t site = 0; site < 4; ++site) {
        uint8_t ob;
        uint8_t og;
        uint8_t orr;
        if (fast) {
          const Primaries p = BayerPrimaries(site, gained, 0);
          ob = GammaAt(job.gamma, p.blue);
          og = GammaAt(job.gamma, p.green);
          orr = GammaAt(job.gamma, p.red);
        } else {
          // blk8 >> 1 is four times black, matching the weight of the sums. A matrix entry of 256
          // is a factor of one.
          const Primaries p = BayerPrimaries(site, raw, f.blk8 >> 1);
          ob = GammaAt(job.gamma, (m[0] * p.blue + m[1] * p.green + m[2] * p.red) >> 8);
          og = GammaAt(job.gamma, (m[3] * p.blue + m[4] * p.green + m[5] * p.red) >> 8);
          orr = GammaAt(job.gamma, (m[6] * p.blue + m[7] * p.green + m[8] * p.red) >> 8);
        }
        const int32_t line = k + (site >> 1);
        uint8_t* row = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, line);
        StoreColour(row, x - f.left + (site & 1), bits24, ob, og, orr);
      }
    }
  }
}

void LumaChromaGray(const GrayJob& job) {
  const FrameView& f = job.frame;
  const int32_t shift = job.sharpness + 1;
  for (int32_t k = f.top; k < f.bottom; ++k) {
    uint8_t* row = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k);
    // Format 8 interleaves the linear picture (even lines) with the edge picture (odd lines).
    int32_t variant = job.colorFormat;
    if (variant == 8) variant = ((k - f.top) % 2 == 0) ? 6 : 7;
    for (int32_t x = f.left; x < f.right; ++x) {
      // The pair carries black twice, hence blk8 >> 2 below; in d it cancels.
      const int32_t p = f.at(k, x) + f.at(k, x + 1);
      const int32_t d = ((p - f.at(k, x - 1) - f.at(k, x + 2)) >> 1) << shift;
      int32_t out;
      if (variant == 6) {
        out = ((p - (f.blk8 >> 2)) >> 1) & 0xFF;
      } else if (variant == 7) {
        // No edge gives 127; a d of -200 clamps to 0 and one of 200 to 255.
        out = d + 127 < 0 ? 0 : (d + 127 > 255 ? 255 : d + 127);
      } else {
        // Doubling brings the pair to weight four, the same scale BayerGray indexes the gamma
        // table with.
        out = GammaAt(job.gamma, 2 * (p - (f.blk8 >> 2)) + d);
      }
      row[x - f.left] = static_cast<uint8_t>(out);
    }
  }
}

// Both branches have a total weight of four, split one, two, one between red, green and blue, so
// b4 suits either. A uniform 50 gives 100 + 50 + 50 at a green site and 50 + 100 + 50 elsewhere.
// colorFormat and sharpness have no effect here.
void BayerGray(const GrayJob& job) {
  const FrameView& f = job.frame;
  const int32_t b4 = f.blk8 >> 1;
  for (int32_t k = f.top; k < f.bottom; ++k) {
    uint8_t* row = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k);
    for (int32_t x = f.left; x < f.right; ++x) {
      const bool green = ((k - f.top) + (x - f.left)) % 2 == 0;
      int32_t value;
      if (green) {
        value = 2 * f.at(k, x) + ((f.at(k - 1, x) + f.at(k + 1, x)) >> 1) +
                ((f.at(k, x - 1) + f.at(k, x + 1)) >> 1) - b4;
      } else {
        const int32_t orthogonal =
            f.at(k - 1, x) + f.at(k + 1, x) + f.at(k, x - 1) + f.at(k, x + 1);
        const int32_t diagonal =
            f.at(k - 1, x - 1) + f.at(k - 1, x + 1) + f.at(k + 1, x - 1) + f.at(k + 1, x + 1);
        value = f.at(k, x) + (orthogonal >> 1) + (diagonal >> 2) - b4;
      }
      row[x - f.left] = GammaAt(job.gamma, value);
    }
  }
}

}  // namespace

// The order must follow KernelSet's members: the two grey functions share a signature, so swapping
// them would still compile.
const KernelSet& ReferenceKernels() {
  static const KernelSet kSet = {"reference", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour
