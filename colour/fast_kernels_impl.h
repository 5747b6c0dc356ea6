// The fast kernels, included once per instruction set (fast_kernels_sse2.cpp,
// fast_kernels_avx2.cpp) inside that file's anonymous namespace. Each raw line is turned once
// into int32 line stores (split into even and odd columns where the mosaic alternates), the
// channel values of a whole output row are computed by straight loops the compiler vectorises,
// and a packing step applies the gamma table and writes the row. Every value is the reference's
// integer expression, so the bytes are the same.

// Needs, before inclusion: FAST_KERNELS_NAME (a string), and the packing functions
// PackBgr24(blue, green, red, count, row, gamma), PackRgb555(...), PackGray(values, count, row,
// gamma), PrepareGamma(centre, workspace) returning the gamma form the packers take.

// Carves line stores out of the workspace.
class LineStores {
 public:
  LineStores(Workspace workspace, int32_t frameWidth)
      : next_(workspace.data), width_(LineStoreWidth(frameWidth)) {}
  int32_t* Take() { return TakeEntries(width_); }
  int32_t* TakeEntries(size_t entries) {
    int32_t* block = next_;
    next_ += entries;
    return block;
  }

 private:
  int32_t* next_;
  size_t width_;
};

// Channel values of one output row, before gamma.
struct RowValues {
  int32_t* blue;
  int32_t* green;
  int32_t* red;
};

RowValues TakeRow(LineStores* stores) { return {stores->Take(), stores->Take(), stores->Take()}; }

void PackColour(const RowValues& v, int32_t count, uint8_t* row, bool bits24, const Gamma& gamma) {
  if (bits24) {
    PackBgr24(v.blue, v.green, v.red, count, row, gamma);
  } else {
    PackRgb555(v.blue, v.green, v.red, count, row, gamma);
  }
}

// Luminance (with the two border columns) and colour difference of raw line k, indexed by
// column - (left - 1).
void LumaChromaLine(const FrameView& f, int32_t k, int32_t* __restrict luma,
                    int32_t* __restrict difference) {
  const uint8_t* __restrict s = f.samples + static_cast<ptrdiff_t>(k) * f.width + (f.left - 1);
  const int32_t n = f.right - f.left;
  luma[0] = 4 * (s[0] + s[1]);
  // Column x is s[x - left + 1]; the sign flips on columns of the other phase.
  const int32_t firstOdd = (f.left - f.cfaPhase) & 1;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = s[i];
    const int32_t b = s[i + 1];
    const int32_t c = s[i + 2];
    const int32_t d = s[i + 3];
    luma[i + 1] = a + 3 * b + 3 * c + d;
    const int32_t cd = -a + 3 * b - 3 * c + d;
    difference[i + 1] = ((i + firstOdd) & 1) ? -cd : cd;
  }
  luma[n + 1] = 4 * (s[n + 1] + s[n + 2]);
}

void LumaChromaStill(const LumaChromaJob& job, const Gamma& gamma, LineStores* stores) {
  const FrameView& f = job.frame;
  const bool bits24 = IsColour24(job.colorFormat);
  // The edge gain as a factor: the same value as the shift, in a form every loop vectorises.
  const int32_t edgeGain = 1 << (job.sharpness + 1);
  const int32_t n = f.right - f.left;
  int32_t* luma[3];
  int32_t* difference[3];
  for (int i = 0; i < 3; ++i) {
    luma[i] = stores->Take();
    difference[i] = stores->Take();
  }
  const RowValues out = TakeRow(stores);
  // Slot of raw line k: k mod 3, lines top-1 .. bottom.
  auto slot = [](int32_t k) { return ((k % 3) + 3) % 3; };
  LumaChromaLine(f, f.top - 1, luma[slot(f.top - 1)], difference[slot(f.top - 1)]);
  LumaChromaLine(f, f.top, luma[slot(f.top)], difference[slot(f.top)]);
  const int32_t kr = job.kr, kg = job.kg, kb = job.kb, t3f = job.t3Factor, t4f = job.t4Factor;
  const int32_t blk8 = f.blk8;
  for (int32_t k = f.top; k < f.bottom; ++k) {
    LumaChromaLine(f, k + 1, luma[slot(k + 1)], difference[slot(k + 1)]);
    const int32_t* __restrict ym = luma[slot(k - 1)];
    const int32_t* __restrict y0 = luma[slot(k)];
    const int32_t* __restrict yp = luma[slot(k + 1)];
    const int32_t* __restrict dm = difference[slot(k - 1)];
    const int32_t* __restrict d0 = difference[slot(k)];
    const int32_t* __restrict dp = difference[slot(k + 1)];
    int32_t* __restrict ob = out.blue;
    int32_t* __restrict og = out.green;
    int32_t* __restrict orr = out.red;
    // All ones on odd lines: U is this line's difference there, V the interpolated one.
    const int32_t odd = (k & 1) != 0 ? -1 : 0;
#pragma GCC ivdep  // outputs never overlap the lines they are computed from
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t ybl = y0[i] - blk8;
      const int32_t cv = (dm[i] + dp[i]) >> 1;
      const int32_t u = -((d0[i] & odd) | (cv & ~odd));
      const int32_t v = (cv & odd) | (d0[i] & ~odd);
      const int32_t t3 = ((u > 0 ? u : 0) * t3f) >> 8;
      const int32_t t4 = ((v > 0 ? v : 0) * t4f) >> 8;
      const int32_t red = ((u + (ybl >> 3) + (ybl >> 4)) * kr) >> 9;
      const int32_t green = ((ybl + (ybl >> 3) - t3 - t4) * kg) >> 9;
      const int32_t blue = ((v + (ybl >> 2) - (u >> 2)) * kb) >> 9;
      const int32_t edge =
          (((2 * y0[i] - y0[i - 1] - y0[i + 1]) >> 3) + ((2 * y0[i] - ym[i] - yp[i]) >> 4)) *
          edgeGain;
      ob[i - 1] = blue + edge;
      og[i - 1] = green + edge;
      orr[i - 1] = red + edge;
    }
    PackColour(out, n, RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k), bits24, gamma);
  }
}

// Samples of line k from column left - 2 on, split into even (relative to left) and odd columns:
// even[i] is column left - 2 + 2i, odd[i] column left - 1 + 2i, for i = 0 .. n/2 + 1.
void SplitLine(const FrameView& f, int32_t k, int32_t* __restrict even, int32_t* __restrict odd) {
  const uint8_t* __restrict s = f.samples + static_cast<ptrdiff_t>(k) * f.width + (f.left - 2);
  const int32_t pairs = (f.right - f.left) / 2 + 2;
  for (int32_t i = 0; i < pairs; ++i) {
    even[i] = s[2 * i];
    odd[i] = s[2 * i + 1];
  }
}

void LumaChromaFast(const LumaChromaJob& job, const Gamma& gamma, LineStores* stores) {
  const FrameView& f = job.frame;
  const bool bits24 = IsColour24(job.colorFormat);
  // The edge gain as a factor: the same value as the shift, in a form every loop vectorises.
  const int32_t edgeGain = 1 << (job.sharpness + 1);
  const int32_t pairs = (f.right - f.left) / 2;
  int32_t* ae = stores->Take();
  int32_t* ao = stores->Take();
  int32_t* be = stores->Take();
  int32_t* bo = stores->Take();
  const RowValues outA = TakeRow(stores);
  const RowValues outB = TakeRow(stores);
  const int32_t kr = job.kr, kg = job.kg, kb = job.kb, t3f = job.t3Factor, t4f = job.t4Factor;
  const int32_t blk8 = f.blk8;
  for (int32_t k = f.top; k < f.bottom; k += 2) {
    SplitLine(f, k, ae, ao);
    SplitLine(f, k + 1, be, bo);
    const int32_t* __restrict ae_ = ae;
    const int32_t* __restrict ao_ = ao;
    const int32_t* __restrict be_ = be;
    const int32_t* __restrict bo_ = bo;
    int32_t* __restrict abl = outA.blue;
    int32_t* __restrict agr = outA.green;
    int32_t* __restrict are = outA.red;
    int32_t* __restrict bbl = outB.blue;
    int32_t* __restrict bgr = outB.green;
    int32_t* __restrict bre = outB.red;
#pragma GCC ivdep  // outputs never overlap the lines they are computed from
    for (int32_t i = 0; i < pairs; ++i) {
      // a(d) for d = -2..3 is ae[i], ao[i], ae[i+1], ao[i+1], ae[i+2], ao[i+2].
      const int32_t am2 = ae_[i], am1 = ao_[i], a0 = ae_[i + 1], a1 = ao_[i + 1], a2 = ae_[i + 2],
                    a3 = ao_[i + 2];
      const int32_t bm2 = be_[i], bm1 = bo_[i], b0 = be_[i + 1], b1 = bo_[i + 1], b2 = be_[i + 2],
                    b3 = bo_[i + 2];
      const int32_t yabl = 2 * am1 + 4 * a0 + 2 * a1 - blk8;
      const int32_t ybbl = 2 * bm1 + 4 * b0 + 2 * b1 - blk8;
      const int32_t u = 4 * a0 - 2 * am1 - 2 * a1;
      const int32_t v = 2 * bm1 + 2 * b1 - 4 * b0;
      const int32_t t3 = ((u > 0 ? u : 0) * t3f) >> 8;
      const int32_t t4 = ((v > 0 ? v : 0) * t4f) >> 8;
      const int32_t red = ((u + (yabl >> 3) + (yabl >> 4)) * kr) >> 9;
      const int32_t blue = ((v + (yabl >> 2) - (u >> 2)) * kb) >> 9;
      const int32_t greenA = ((yabl + (yabl >> 3) - t3 - t4) * kg) >> 9;
      const int32_t greenB = ((ybbl + (ybbl >> 3) - t3 - t4) * kg) >> 9;
      const int32_t e0 = ((2 * a0 - am2 - a2) >> 2) * edgeGain;
      const int32_t e1 = ((2 * a1 + a2 - a3 - am1 - a0) >> 2) * edgeGain;
      const int32_t e2 = ((2 * b0 - bm2 - b2) >> 2) * edgeGain;
      const int32_t e3 = ((2 * b1 + b2 - b3 - bm1 - b0) >> 2) * edgeGain;
      abl[2 * i] = blue + e0;
      agr[2 * i] = greenA + e0;
      are[2 * i] = red + e0;
      abl[2 * i + 1] = blue + e1;
      agr[2 * i + 1] = greenA + e1;
      are[2 * i + 1] = red + e1;
      bbl[2 * i] = blue + e2;
      bgr[2 * i] = greenB + e2;
      bre[2 * i] = red + e2;
      bbl[2 * i + 1] = blue + e3;
      bgr[2 * i + 1] = greenB + e3;
      bre[2 * i + 1] = red + e3;
    }
    const int32_t n = 2 * pairs;
    PackColour(outA, n, RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k), bits24, gamma);
    PackColour(outB, n, RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k + 1), bits24,
               gamma);
  }
}

void LumaChroma(const LumaChromaJob& job) {
  if (!IsColourFormat(job.colorFormat)) return;
  LineStores stores(job.workspace, job.frame.width);
  const Gamma gamma = PrepareGamma(job.gamma, &stores);
  if (IsFastFormat(job.colorFormat)) {
    LumaChromaFast(job, gamma, &stores);
  } else {
    LumaChromaStill(job, gamma, &stores);
  }
}

// A split line ready for the Bayer formulas: raw samples (STILL) or black-subtracted,
// gain-scaled samples (FAST).
void BayerLine(const BayerJob& job, int32_t k, int32_t* __restrict even, int32_t* __restrict odd) {
  const FrameView& f = job.frame;
  SplitLine(f, k, even, odd);
  if (!IsFastFormat(job.colorFormat)) return;
  const int32_t pairs = (f.right - f.left) / 2 + 2;
  const int32_t b8 = f.blk8 >> 3;
  const int32_t redMask = ((k - f.top) & 1) == 0 ? -1 : 0;  // all ones on red lines
  // Red sites are the odd columns of red lines, blue sites the even columns of blue lines.
  const int32_t redGain = job.redGain;
  const int32_t blueGain = job.blueGain;
#pragma GCC ivdep  // outputs never overlap the lines they are computed from
  for (int32_t i = 0; i < pairs; ++i) {
    const int32_t ve = even[i] - b8;
    const int32_t vo = odd[i] - b8;
    even[i] = (ve & redMask) | (((ve * blueGain) >> 8) & ~redMask);
    odd[i] = (((vo * redGain) >> 8) & redMask) | (vo & ~redMask);
  }
}

// The channel values of the two output rows of one block line. Column x + dx of line k + dk:
// dx -1 is odd[i], 0 even[i+1], 1 odd[i+1], 2 even[i+2].
template <bool kFast>
void BayerBlockRows(const int32_t* __restrict em, const int32_t* __restrict e0,
                    const int32_t* __restrict e1, const int32_t* __restrict e2,
                    const int32_t* __restrict om, const int32_t* __restrict o0,
                    const int32_t* __restrict o1, const int32_t* __restrict o2, int32_t pairs,
                    const int32_t* matrix, int32_t black, const RowValues& outA,
                    const RowValues& outB) {
  int32_t m[9];
  for (int j = 0; j < 9; ++j) m[j] = matrix[j];
  int32_t* __restrict abl = outA.blue;
  int32_t* __restrict agr = outA.green;
  int32_t* __restrict are = outA.red;
  int32_t* __restrict bbl = outB.blue;
  int32_t* __restrict bgr = outB.green;
  int32_t* __restrict bre = outB.red;
#pragma GCC ivdep  // outputs never overlap the lines they are computed from
  for (int32_t i = 0; i < pairs; ++i) {
    const int32_t gB = 2 * (em[i + 1] + e1[i + 1]) - black;
    const int32_t gG = 4 * e0[i + 1] - black;
    const int32_t gR = 2 * (o0[i] + o0[i + 1]) - black;
    const int32_t rB = em[i + 1] + em[i + 2] + e1[i + 1] + e1[i + 2] - black;
    const int32_t rG = e0[i + 1] + e0[i + 2] + om[i + 1] + o1[i + 1] - black;
    const int32_t rR = 4 * o0[i + 1] - black;
    const int32_t bB = 4 * e1[i + 1] - black;
    const int32_t bG = e0[i + 1] + e2[i + 1] + o1[i] + o1[i + 1] - black;
    const int32_t bR = o0[i] + o0[i + 1] + o2[i] + o2[i + 1] - black;
    const int32_t hB = 2 * (e1[i + 1] + e1[i + 2]) - black;
    const int32_t hG = 4 * o1[i + 1] - black;
    const int32_t hR = 2 * (o0[i + 1] + o2[i + 1]) - black;
    if constexpr (kFast) {
      abl[2 * i] = gB, agr[2 * i] = gG, are[2 * i] = gR;
      abl[2 * i + 1] = rB, agr[2 * i + 1] = rG, are[2 * i + 1] = rR;
      bbl[2 * i] = bB, bgr[2 * i] = bG, bre[2 * i] = bR;
      bbl[2 * i + 1] = hB, bgr[2 * i + 1] = hG, bre[2 * i + 1] = hR;
    } else {
      abl[2 * i] = (m[0] * gB + m[1] * gG + m[2] * gR) >> 8;
      agr[2 * i] = (m[3] * gB + m[4] * gG + m[5] * gR) >> 8;
      are[2 * i] = (m[6] * gB + m[7] * gG + m[8] * gR) >> 8;
      abl[2 * i + 1] = (m[0] * rB + m[1] * rG + m[2] * rR) >> 8;
      agr[2 * i + 1] = (m[3] * rB + m[4] * rG + m[5] * rR) >> 8;
      are[2 * i + 1] = (m[6] * rB + m[7] * rG + m[8] * rR) >> 8;
      bbl[2 * i] = (m[0] * bB + m[1] * bG + m[2] * bR) >> 8;
      bgr[2 * i] = (m[3] * bB + m[4] * bG + m[5] * bR) >> 8;
      bre[2 * i] = (m[6] * bB + m[7] * bG + m[8] * bR) >> 8;
      bbl[2 * i + 1] = (m[0] * hB + m[1] * hG + m[2] * hR) >> 8;
      bgr[2 * i + 1] = (m[3] * hB + m[4] * hG + m[5] * hR) >> 8;
      bre[2 * i + 1] = (m[6] * hB + m[7] * hG + m[8] * hR) >> 8;
    }
  }
}

void Bayer(const BayerJob& job) {
  if (!IsColourFormat(job.colorFormat)) return;
  const FrameView& f = job.frame;
  LineStores stores(job.workspace, f.width);
  const Gamma gamma = PrepareGamma(job.gamma, &stores);
  const bool bits24 = IsColour24(job.colorFormat);
  const bool fast = IsFastFormat(job.colorFormat);
  const int32_t pairs = (f.right - f.left) / 2;
  int32_t* even[4];
  int32_t* odd[4];
  for (int i = 0; i < 4; ++i) {
    even[i] = stores.Take();
    odd[i] = stores.Take();
  }
  const RowValues outA = TakeRow(&stores);
  const RowValues outB = TakeRow(&stores);
  const int32_t black = fast ? 0 : f.blk8 >> 1;
  auto slot = [](int32_t k) { return ((k % 4) + 4) % 4; };
  BayerLine(job, f.top - 1, even[slot(f.top - 1)], odd[slot(f.top - 1)]);
  BayerLine(job, f.top, even[slot(f.top)], odd[slot(f.top)]);
  for (int32_t k = f.top; k < f.bottom; k += 2) {
    BayerLine(job, k + 1, even[slot(k + 1)], odd[slot(k + 1)]);
    BayerLine(job, k + 2, even[slot(k + 2)], odd[slot(k + 2)]);
    const int32_t* __restrict em = even[slot(k - 1)];
    const int32_t* __restrict e0 = even[slot(k)];
    const int32_t* __restrict e1 = even[slot(k + 1)];
    const int32_t* __restrict e2 = even[slot(k + 2)];
    const int32_t* __restrict om = odd[slot(k - 1)];
    const int32_t* __restrict o0 = odd[slot(k)];
    const int32_t* __restrict o1 = odd[slot(k + 1)];
    const int32_t* __restrict o2 = odd[slot(k + 2)];
    if (fast) {
      BayerBlockRows<true>(em, e0, e1, e2, om, o0, o1, o2, pairs, job.matrix, black, outA, outB);
    } else {
      BayerBlockRows<false>(em, e0, e1, e2, om, o0, o1, o2, pairs, job.matrix, black, outA, outB);
    }
    const int32_t n = 2 * pairs;
    PackColour(outA, n, RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k), bits24, gamma);
    PackColour(outB, n, RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k + 1), bits24,
               gamma);
  }
}

void LumaChromaGray(const GrayJob& job) {
  const FrameView& f = job.frame;
  LineStores stores(job.workspace, f.width);
  const Gamma gamma = PrepareGamma(job.gamma, &stores);
  int32_t* __restrict values = stores.Take();
  // The edge gain as a factor: the same value as the shift, in a form every loop vectorises.
  const int32_t edgeGain = 1 << (job.sharpness + 1);
  const int32_t n = f.right - f.left;
  const int32_t black = f.blk8 >> 2;
  for (int32_t k = f.top; k < f.bottom; ++k) {
    const uint8_t* __restrict s = f.samples + static_cast<ptrdiff_t>(k) * f.width + (f.left - 1);
    uint8_t* __restrict row = RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k);
    int32_t variant = job.colorFormat;
    if (variant == 8) variant = ((k - f.top) & 1) == 0 ? 6 : 7;
    if (variant == 6) {
      for (int32_t i = 0; i < n; ++i) {
        row[i] = static_cast<uint8_t>(((s[i + 1] + s[i + 2] - black) >> 1) & 0xFF);
      }
    } else if (variant == 7) {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t p = s[i + 1] + s[i + 2];
        const int32_t d = ((p - s[i] - s[i + 3]) >> 1) * edgeGain + 127;
        row[i] = static_cast<uint8_t>(d < 0 ? 0 : (d > 255 ? 255 : d));
      }
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const int32_t p = s[i + 1] + s[i + 2];
        values[i] = 2 * (p - black) + ((p - s[i] - s[i + 3]) >> 1) * edgeGain;
      }
      PackGray(values, n, row, gamma);
    }
  }
}

// Raw line k as int32 from column left - 1 on.
void WideLine(const FrameView& f, int32_t k, int32_t* __restrict line) {
  const uint8_t* __restrict s = f.samples + static_cast<ptrdiff_t>(k) * f.width + (f.left - 1);
  const int32_t n = f.right - f.left + 2;
  for (int32_t i = 0; i < n; ++i) line[i] = s[i];
}

void BayerGray(const GrayJob& job) {
  const FrameView& f = job.frame;
  LineStores stores(job.workspace, f.width);
  const Gamma gamma = PrepareGamma(job.gamma, &stores);
  int32_t* lines[3] = {stores.Take(), stores.Take(), stores.Take()};
  int32_t* __restrict values = stores.Take();
  const int32_t n = f.right - f.left;
  const int32_t b4 = f.blk8 >> 1;
  auto slot = [](int32_t k) { return ((k % 3) + 3) % 3; };
  WideLine(f, f.top - 1, lines[slot(f.top - 1)]);
  WideLine(f, f.top, lines[slot(f.top)]);
  for (int32_t k = f.top; k < f.bottom; ++k) {
    WideLine(f, k + 1, lines[slot(k + 1)]);
    const int32_t* __restrict up = lines[slot(k - 1)];
    const int32_t* __restrict mid = lines[slot(k)];
    const int32_t* __restrict down = lines[slot(k + 1)];
    // Green where line and column (relative to the origin) have the same parity.
    const int32_t greenParity = (k - f.top) & 1;
#pragma GCC ivdep  // outputs never overlap the lines they are computed from
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t vertical = up[i] + down[i];
      const int32_t horizontal = mid[i - 1] + mid[i + 1];
      const int32_t green = 2 * mid[i] + (vertical >> 1) + (horizontal >> 1) - b4;
      const int32_t other = mid[i] + ((vertical + horizontal) >> 1) +
                            ((up[i - 1] + up[i + 1] + down[i - 1] + down[i + 1]) >> 2) - b4;
      values[i - 1] = (((i - 1) & 1) == greenParity) ? green : other;
    }
    PackGray(values, n, RowOf(job.dest.pixels, job.dest.stride, f.top, f.bottom, k), gamma);
  }
}
