// The fast kernels, included once per instruction set (fast_kernels_ssse3.cpp, _avx2.cpp,
// _avx512.cpp, _avx512vbmi.cpp) inside that file's anonymous namespace, after the file has defined
// its vector type Vec of kLanes 16-bit lanes and the operations on it (vector_ops_256.h,
// vector_ops_512.h), its RegisterGamma (table_gamma.h, shuffle_gamma.h, vector_ops_vbmi.h) and
// its SamplePairLoader (vector_ops_256.h, sample_pairs_vbmi.h, fast_kernels_ssse3.cpp).
//
// Each output row is computed a vector at a time into clamped gamma indices in a line store, then
// packed: with gamma lookups in registers, every row in registers; otherwise grey rows by byte
// shuffles where the set has them, 24-bit and other grey rows by table loads (row_packing.h) and
// 16-bit rows counted in vector registers.
// Every value is the reference's integer expression on 16-bit lanes; where a product needs more,
// it is formed in 32 bits and saturated back, which keeps the gamma result because the gamma
// table is flat beyond its ends and the edge terms added afterwards are far smaller than the
// saturation margin. Frames, factors or tables outside the ranges this holds for, and pictures
// narrower than a vector, go to the reference, so the bytes are always the reference's.

// The vector loops are written as small functions and lambdas; everything they call is inlined.
#define KERNEL_ROW __attribute__((flatten))

// Held by each kernel: whatever path it returns by, the caller gets the vector registers back
// as SSE code expects them. The compiler's own clearing misses paths that end in a call to a
// scalar function, such as the packing of a row.
class VectorCodeScope {
 public:
  VectorCodeScope() = default;
  VectorCodeScope(const VectorCodeScope&) = delete;
  VectorCodeScope& operator=(const VectorCodeScope&) = delete;
  ~VectorCodeScope() { LeaveVectorCode(); }
};

// Channel indices of one row of pixels, or of its even-column or odd-column pixels.
struct ChannelRows {
  int16_t* blue;
  int16_t* green;
  int16_t* red;
};

// Where one output row's indices wait: 24-bit rows as eight bytes a pixel, 16-bit rows as
// channel rows (`even` alone, or `even` and `odd` for a row given as pairs).
struct RowStore {
  uint8_t* pixelIndices;
  ChannelRows even;
  ChannelRows odd;
};

// Carves line stores out of the workspace.
class LineStores {
 public:
  LineStores(Workspace workspace, int32_t frameWidth)
      : next_(workspace.data), width_(LineStoreWidth(frameWidth)) {}
  int32_t* TakeWide() {
    int32_t* block = next_;
    next_ += width_;
    return block;
  }
  // Only ever read and written through vector loads and stores or memcpy.
  int16_t* TakeNarrow() { return reinterpret_cast<int16_t*>(TakeWide()); }
  // Room for one output row's indices in either form RowWriter keeps them in. Only one form is
  // used in a frame, so they share the memory.
  RowStore TakeRowStore() {
    RowStore row;
    // Eight bytes a pixel: two wide stores, which lie one after the other.
    row.pixelIndices = reinterpret_cast<uint8_t*>(next_);
    row.even = {TakeNarrow(), TakeNarrow(), TakeNarrow()};
    row.odd = {TakeNarrow(), TakeNarrow(), TakeNarrow()};
    return row;
  }

 private:
  int32_t* next_;
  size_t width_;
};

// Runs `body(i)` for i = 0, kWidth, 2 kWidth, ... and once more for a last span that ends at
// `count` and overlaps the one before (count >= kWidth). What a body writes depends only on what
// it reads, never on what it wrote, so the overlap writes the same values again.
template <int32_t kWidth, typename Body>
void ForEachSpan(int32_t count, Body body) {
  int32_t i = 0;
  for (; i + kWidth < count; i += kWidth) body(i);
  body(count - kWidth);
}
template <typename Body>
void ForEachVector(int32_t count, Body body) {
  ForEachSpan<kLanes>(count, body);
}

// Calls `body` with `flag` as a compile-time constant (std::true_type or std::false_type), so a
// kernel chosen once a frame is built without the choice in its loops.
template <typename Body>
void WithFlag(bool flag, Body body) {
  if (flag) {
    body(std::true_type{});
  } else {
    body(std::false_type{});
  }
}

// A channel value clamped to the packing tables.
Vec ToIndex(Vec value) { return Min(Max(value, Zero()), Splat(kPackEntries - 1)); }

// The top five bits of the gamma values of two vectors of indices, counted as GammaPacking
// describes, in byte lanes: the segment picks each step's offset by a byte shuffle.
struct FiveBitGamma {
  Vec base;
  Vec steps[kFiveBitStepsPerSegment];
};

FiveBitGamma FiveBitGammaOf(const GammaPacking& p) {
  FiveBitGamma g;
  g.base = LoadTable(p.fiveBitBase);
  for (int32_t j = 0; j < kFiveBitStepsPerSegment; ++j) {
    g.steps[j] = LoadTable(reinterpret_cast<const uint8_t*>(p.fiveBitSteps[j]));
  }
  return g;
}

// kSteps is the most steps any segment of the table has.
template <int32_t kSteps>
void GammaFiveBits(Vec a, Vec b, const FiveBitGamma& g, Vec* fiveBitsA, Vec* fiveBitsB) {
  constexpr int kSegmentBits = 6;
  static_assert(kFiveBitSegmentWidth == 1 << kSegmentBits);
  const Vec offsetMask = Splat(kFiveBitSegmentWidth - 1);
  const Vec segment =
      PackBytes(ShiftRightLogical<kSegmentBits>(a), ShiftRightLogical<kSegmentBits>(b));
  const Vec offset = PackBytes(And(a, offsetMask), And(b, offsetMask));
  // Each compare gives -1 where the offset has reached a step, so this counts down.
  Vec minusSteps = Zero();
  for (int32_t j = 0; j < kSteps; ++j) {
    minusSteps = AddBytes(minusSteps, GreaterBytes(offset, Shuffle(g.steps[j], segment)));
  }
  const Vec value = SubBytes(Shuffle(g.base, segment), minusSteps);
  *fiveBitsA = WidenLowBytes(value);
  *fiveBitsB = WidenHighBytes(value);
}

// The channels of kLanes pixels.
struct Channels {
  Vec blue;
  Vec green;
  Vec red;
};
// Bit 15 keeps what the destination held.
void StoreWordsKeepingTopBit(uint8_t* at, Vec words) {
  StoreWords(at, Or(And(LoadWords(at), Splat(-0x8000)), words));
}

// What every output row of one frame is packed with.
class RowPacker {
 public:
  explicit RowPacker(const GammaPacking& packing)
      : packing_(packing), fiveBits_(FiveBitGammaOf(packing)), registers_(packing) {}
  const GammaPacking& packing() const { return packing_; }
  const RegisterGamma& registers() const { return registers_; }
  // Calls `body` with the table's step count as a compile-time constant (a
  // std::integral_constant), so the words are counted with no compare for a step no segment has.
  template <typename Body>
  void WithStepCount(Body body) const {
    WithStepCountUpTo<kFiveBitStepsPerSegment>(body);
  }
  // The 16-bit words of two vectors of pixels from their indices: lanes i on of `a` and of `b`.
  template <int32_t kSteps>
  void Words(const ChannelRows& a, const ChannelRows& b, int32_t i, Vec* wordsA,
             Vec* wordsB) const {
    Vec blueA, blueB, greenA, greenB, redA, redB;
    GammaFiveBits<kSteps>(Load(a.blue + i), Load(b.blue + i), fiveBits_, &blueA, &blueB);
    GammaFiveBits<kSteps>(Load(a.green + i), Load(b.green + i), fiveBits_, &greenA, &greenB);
    GammaFiveBits<kSteps>(Load(a.red + i), Load(b.red + i), fiveBits_, &redA, &redB);
    *wordsA = Or(Or(blueA, ShiftLeft<5>(greenA)), ShiftLeft<10>(redA));
    *wordsB = Or(Or(blueB, ShiftLeft<5>(greenB)), ShiftLeft<10>(redB));
  }

 private:
  template <int32_t kSteps, typename Body>
  void WithStepCountUpTo(Body body) const {
    if constexpr (kSteps > 0) {
      if (packing_.fiveBitStepCount < kSteps) return WithStepCountUpTo<kSteps - 1>(body);
    }
    body(std::integral_constant<int32_t, kSteps>{});
  }

  const GammaPacking& packing_;
  FiveBitGamma fiveBits_;
  RegisterGamma registers_;
};

// Vectors of pixels a 24-bit or grey row is packed by at a time: with gamma lookups in registers,
// 64 pixels (a pair of blocks' worth for the 2x2 kernels, whose vectors already cover it).
constexpr int32_t kPackVectors = RegisterGamma::kAvailable ? 64 / kLanes : 1;

// A set whose lookups in registers cannot hold this table leaves the frame to one that packs
// from the tables; nullptr when this set takes it.
template <typename G = RegisterGamma>
const KernelSet* TablePackingSet(const GammaPacking* packing) {
  if constexpr (G::kAvailable) {
    if (packing != nullptr && !G::Fits(*packing)) return &G::Fallback();
  }
  return nullptr;
}

// A grey row from its clamped indices.
template <typename G = RegisterGamma>
void PackGrayRow(const int16_t* indices, int32_t count, uint8_t* row, const RowPacker& packer) {
  if constexpr (G::kGrayAvailable) {
    const G& g = packer.registers();
    if (g.HoldsTable() && count >= G::kPixels) {
      ForEachSpan<G::kPixels>(count, [&](int32_t i) {
        g.StoreGray(row + i, g.Bytes(indices + i, indices + i + G::kPixels / 2));
      });
      return;
    }
  }
  PackGray(indices, count, row, packer.packing());
}

// Where the 24-bit indices of pixel j of a block lie: a block holds the pixels of one vector, or
// of one vector of pairs as the even-column pixels' vector and then the odd-column pixels'.
template <bool kPairs>
constexpr int32_t SlotInBlock(int32_t j) {
  return kPairs ? (j & 1) * kLanes + PixelSlot(j >> 1) : PixelSlot(j);
}

// A 24-bit row from its blocks of indices, `count` pixels (at least one block). Block b holds
// pixels from b x kBlock on, the last block the last kBlock pixels, as ForEachVector writes them.
template <bool kPairs>
void PackBgr24Blocks(const uint8_t* blocks, int32_t count, uint8_t* row, const GammaPacking& p) {
  constexpr int32_t kBlock = kPairs ? 2 * kLanes : kLanes;
  const uint32_t* const tb = p.bgr24[0];
  const uint32_t* const tg = p.bgr24[1];
  const uint32_t* const tr = p.bgr24[2];
  // 32, in a register the compiler cannot see through (see Bgr24Of).
  uint32_t redShift = 32;
  asm("" : "+r"(redShift));
  // Four-byte stores, each overwriting the spare byte of the one before; the spare byte of a
  // block's last pixel lands on the next block's first, written afterwards. The last block
  // stores its last pixel byte by byte, so nothing is written past the row.
  auto pack = [&](const uint8_t* block, uint8_t* at, bool lastBlock) {
#pragma GCC unroll 64
    for (int32_t j = 0; j < kBlock - 1; ++j) {
      const uint32_t bgr =
          Bgr24Of(PixelIndicesAt(block, SlotInBlock<kPairs>(j)), tb, tg, tr, redShift);
      std::memcpy(at + 3 * j, &bgr, sizeof bgr);
    }
    const uint32_t bgr =
        Bgr24Of(PixelIndicesAt(block, SlotInBlock<kPairs>(kBlock - 1)), tb, tg, tr, redShift);
    uint8_t* const lastPixel = at + 3 * (kBlock - 1);
    if (lastBlock) {
      StoreBgr24(lastPixel, static_cast<uint8_t>(bgr), static_cast<uint8_t>(bgr >> 8),
                 static_cast<uint8_t>(bgr >> 16));
    } else {
      std::memcpy(lastPixel, &bgr, sizeof bgr);
    }
  };
  const int32_t last = (count - 1) / kBlock;
  for (int32_t b = 0; b < last; ++b) pack(blocks + 8 * kBlock * b, row + 3 * kBlock * b, false);
  pack(blocks + 8 * kBlock * last, row + 3 * static_cast<ptrdiff_t>(count - kBlock), true);
}

// One output row of 16-bit pixels (kWords) or 24-bit ones, a vector of pixels at a time from each
// channel value. The indices wait in a line store until Finish packs them, so the packing's
// constants stay in registers in a loop of their own. With gamma lookups in registers (G), 24-bit
// rows keep channel rows too.
template <bool kWords, typename G = RegisterGamma>
class RowWriter {
  static constexpr bool kChannelRows = kWords || G::kAvailable;

 public:
  RowWriter(const RowPacker& packer, const RowStore& store, uint8_t* row)
      : packer_(packer), store_(store), row_(row) {}
  // kLanes pixels from `pixel` on.
  void Put(int32_t pixel, const Channels& values) const {
    const Channels index = IndicesOf(values);
    if constexpr (kChannelRows) {
      StoreChannels(store_.even, pixel, index);
    } else {
      StorePixelIndices(BlockOf(pixel, kLanes), index.blue, index.green, index.red);
    }
  }
  // kLanes pairs of pixels from `pair` on, given as even-column and odd-column pixels.
  void PutPairs(int32_t pair, const Channels& even, const Channels& odd) const {
    const Channels evenIndex = IndicesOf(even);
    const Channels oddIndex = IndicesOf(odd);
    if constexpr (kChannelRows) {
      StoreChannels(store_.even, pair, evenIndex);
      StoreChannels(store_.odd, pair, oddIndex);
    } else {
      uint8_t* const block = BlockOf(pair, 2 * kLanes);
      StorePixelIndices(block, evenIndex.blue, evenIndex.green, evenIndex.red);
      StorePixelIndices(block + 8 * kLanes, oddIndex.blue, oddIndex.green, oddIndex.red);
    }
  }
  // After Put over `count` pixels.
  void Finish(int32_t count) const {
    if constexpr (G::kAvailable) {
      const ChannelRows& rows = store_.even;
      ForEachSpan<G::kPixels>(count, [&](int32_t i) {
        const int32_t j = i + G::kPixels / 2;
        StoreBytes<false>(i, rows, i, rows, j);
      });
    } else if constexpr (!kWords) {
      PackBgr24Blocks<false>(store_.pixelIndices, count, row_, packer_.packing());
    } else {
      // Two vectors at a time (count >= 2 kLanes): the second from kLanes pixels on.
      const ChannelRows& rows = store_.even;
      const ChannelRows next{rows.blue + kLanes, rows.green + kLanes, rows.red + kLanes};
      packer_.WithStepCount([&](auto steps) {
        ForEachSpan<2 * kLanes>(count, [&](int32_t i) {
          Vec first;
          Vec second;
          packer_.Words<steps>(rows, next, i, &first, &second);
          StoreWordsKeepingTopBit(row_ + 2 * i, first);
          StoreWordsKeepingTopBit(row_ + 2 * i + 2 * kLanes, second);
        });
      });
    }
  }
  // After PutPairs over `pairs` pairs.
  void FinishPairs(int32_t pairs) const {
    if constexpr (G::kAvailable) {
      ForEachSpan<G::kPixels / 2>(
          pairs, [&](int32_t i) { StoreBytes<true>(2 * i, store_.even, i, store_.odd, i); });
    } else if constexpr (!kWords) {
      PackBgr24Blocks<true>(store_.pixelIndices, 2 * pairs, row_, packer_.packing());
    } else {
      packer_.WithStepCount([&](auto steps) {
        ForEachVector(pairs, [&](int32_t i) {
          Vec even;
          Vec odd;
          packer_.Words<steps>(store_.even, store_.odd, i, &even, &odd);
          Vec first;
          Vec second;
          Interleave(even, odd, &first, &second);
          StoreWordsKeepingTopBit(row_ + 4 * i, first);
          StoreWordsKeepingTopBit(row_ + 4 * i + 2 * kLanes, second);
        });
      });
    }
  }

 private:
  // With lookups in registers: G::kPixels pixels from `pixel` on, their indices half from `a` at
  // `i`, half from `b` at `j`.
  template <bool kPairs>
  void StoreBytes(int32_t pixel, const ChannelRows& a, int32_t i, const ChannelRows& b,
                  int32_t j) const {
    const G& g = packer_.registers();
    const auto blue = g.Bytes(a.blue + i, b.blue + j);
    const auto green = g.Bytes(a.green + i, b.green + j);
    const auto red = g.Bytes(a.red + i, b.red + j);
    if constexpr (kWords) {
      g.template StoreWords<kPairs>(row_ + 2 * pixel, blue, green, red);
    } else {
      g.template StoreBgr24<kPairs>(row_ + 3 * pixel, blue, green, red);
    }
  }
  static Channels IndicesOf(const Channels& values) {
    return {ToIndex(values.blue), ToIndex(values.green), ToIndex(values.red)};
  }
  static void StoreChannels(const ChannelRows& rows, int32_t i, const Channels& index) {
    Store(rows.blue + i, index.blue);
    Store(rows.green + i, index.green);
    Store(rows.red + i, index.red);
  }
  // The block of the vector from `first` on: ForEachVector starts vectors on multiples of kLanes
  // and its last one anywhere after the one before, so this gives each vector a block of its own.
  uint8_t* BlockOf(int32_t first, int32_t blockPixels) const {
    return store_.pixelIndices + 8 * blockPixels * ((first + kLanes - 1) / kLanes);
  }

  const RowPacker& packer_;
  RowStore store_;
  uint8_t* row_;
};

// Edge terms are shifted left by the sharpness plus one (0..2, checked by the callers).
Vec EdgeScale(int32_t sharpness) { return Splat(static_cast<int16_t>(2 << sharpness)); }

// Every sample lies in 0..255, so the black level of a real frame is within this.
bool IsBlackLevelInRange(int32_t blk8) { return blk8 >= 0 && blk8 <= 8 * 255; }
bool FitsLane(int32_t factor) { return factor >= -32767 && factor <= 32767; }

uint8_t* DestRow(const DestView& dest, const FrameView& f, int32_t line) {
  return RowOf(dest.pixels, dest.stride, f.top, f.bottom, line);
}

// The luma/chroma factors, splatted; the colour factors shifted for Product.
struct LumaChromaFactors {
  Vec kr;
  Vec kg;
  Vec kb;
  Vec t3;  // table factor << 4, for MulHigh on a colour difference << 4
  Vec t4;
  Vec blk8;
  Vec edgeScale;  // 1 << (sharpness + 1): multiplying is cheaper than shifting by a register
};

// Largest magnitudes of the colours' arguments before their factor, for samples of 0..255 and a
// black level in range: |u|, |v| <= 1020 and |ybl| <= 2040.
constexpr int32_t kRedArgumentBound = 1020 + 255 + 128;   // u + ybl/8 + ybl/16
constexpr int32_t kBlueArgumentBound = 1020 + 510 + 255;  // v + ybl/4 - u/4
int32_t TableBound(int32_t tableFactor) { return (1020 * std::abs(tableFactor) + 255) / 256; }
int32_t GreenArgumentBound(const LumaChromaJob& job) {  // ybl + ybl/8 - T3(u) - T4(v)
  return 2040 + 255 + TableBound(job.t3Factor) + TableBound(job.t4Factor);
}
// (argument x factor) >> 9 fits 16 bits for every argument up to `bound`.
bool ProductFitsLane(int32_t bound, int32_t factor) {
  return int64_t{bound} * std::abs(int64_t{factor}) < (int64_t{1} << 24);
}

// Each colour product, (argument x factor) >> 9, takes two instructions instead of five where
// the argument shifted left by its channel's shift and the factor by 7 minus it both fit a lane:
// then the product's high half is the result.
constexpr int32_t kRedArgumentShift = 4;
constexpr int32_t kGreenArgumentShift = 2;
constexpr int32_t kBlueArgumentShift = 4;
bool FitsShiftedLane(int32_t value, int32_t shift) { return std::abs(value) <= (32767 >> shift); }
bool FitsNarrowProducts(const LumaChromaJob& job) {
  return FitsShiftedLane(kRedArgumentBound, kRedArgumentShift) &&
         FitsShiftedLane(job.kr, 7 - kRedArgumentShift) &&
         FitsShiftedLane(GreenArgumentBound(job), kGreenArgumentShift) &&
         FitsShiftedLane(job.kg, 7 - kGreenArgumentShift) &&
         FitsShiftedLane(kBlueArgumentBound, kBlueArgumentShift) &&
         FitsShiftedLane(job.kb, 7 - kBlueArgumentShift);
}

bool FitsLumaChromaLanes(const LumaChromaJob& job) {
  return job.t3Factor >= -1024 && job.t3Factor <= 1024 && job.t4Factor >= -1024 &&
         job.t4Factor <= 1024 && ProductFitsLane(kRedArgumentBound, job.kr) &&
         ProductFitsLane(kBlueArgumentBound, job.kb) &&
         ProductFitsLane(GreenArgumentBound(job), job.kg) && IsBlackLevelInRange(job.frame.blk8) &&
         job.sharpness >= 0 && job.sharpness <= 2;
}

template <bool kNarrow>
Vec ColourFactor(int32_t factor, int32_t argumentShift) {
  return Splat(static_cast<int16_t>(kNarrow ? factor * (1 << (7 - argumentShift)) : factor));
}

template <bool kNarrow>
LumaChromaFactors FactorsOf(const LumaChromaJob& job) {
  return {ColourFactor<kNarrow>(job.kr, kRedArgumentShift),
          ColourFactor<kNarrow>(job.kg, kGreenArgumentShift),
          ColourFactor<kNarrow>(job.kb, kBlueArgumentShift),
          Splat(static_cast<int16_t>(job.t3Factor * 16)),
          Splat(static_cast<int16_t>(job.t4Factor * 16)),
          Splat(static_cast<int16_t>(job.frame.blk8)),
          EdgeScale(job.sharpness)};
}

// T3(u) + T4(v): (max(c, 0) x factor) >> 8 for |c| below 2048 and |factor| up to 1024.
Vec ProductTables(Vec u, Vec v, const LumaChromaFactors& c) {
  return Add(MulHigh(ShiftLeft<4>(Max(u, Zero())), c.t3),
             MulHigh(ShiftLeft<4>(Max(v, Zero())), c.t4));
}
// (a x factor) >> 9 from the product's high and low halves, for products whose result fits 16
// bits (FitsLumaChromaLanes): the result's top bits are the high half's, its low seven bits the
// low half's top seven.
Vec MulShift9(Vec a, Vec factor) {
  return Or(ShiftLeft<7>(MulHigh(a, factor)), ShiftRightLogical<9>(MulLow(a, factor)));
}
// (a x factor) >> 9, the factor as FactorsOf splats it.
template <bool kNarrow, int32_t kArgumentShift>
Vec Product(Vec a, Vec factor) {
  if constexpr (kNarrow) {
    return MulHigh(ShiftLeft<kArgumentShift>(a), factor);
  } else {
    return MulShift9(a, factor);
  }
}
template <bool kNarrow>
Vec RedOf(Vec u, Vec ybl, const LumaChromaFactors& c) {
  return Product<kNarrow, kRedArgumentShift>(Add(u, Add(ShiftRight<3>(ybl), ShiftRight<4>(ybl))),
                                             c.kr);
}
template <bool kNarrow>
Vec GreenOf(Vec ybl, Vec tables, const LumaChromaFactors& c) {
  return Product<kNarrow, kGreenArgumentShift>(Sub(Add(ybl, ShiftRight<3>(ybl)), tables), c.kg);
}
template <bool kNarrow>
Vec BlueOf(Vec u, Vec v, Vec ybl, const LumaChromaFactors& c) {
  return Product<kNarrow, kBlueArgumentShift>(Sub(Add(v, ShiftRight<2>(ybl)), ShiftRight<2>(u)),
                                              c.kb);
}
// An edge term shifted by the sharpness.
Vec ScaledEdge(Vec edge, const LumaChromaFactors& c) { return MulLow(edge, c.edgeScale); }

// Signed byte weights for SamplePairLoader::MultiplyAdd, negated on the lanes where `negated` is
// all ones.
Vec PairWeights(int32_t first, int32_t second, Vec negated = Zero()) {
  auto pair = [](int32_t low, int32_t high) {
    return static_cast<int16_t>(static_cast<uint8_t>(low) |
                                static_cast<uint16_t>(static_cast<uint8_t>(high) << 8));
  };
  const Vec plus = Splat(pair(first, second));
  return Xor(plus, And(negated, Xor(plus, Splat(pair(-first, -second)))));
}

// Luminance (with the two border columns) and signed colour difference of raw line k, indexed
// by column - (left - 1).
void LumaChromaLine(const FrameView& f, int32_t k, int16_t* luma, int16_t* difference,
                    Vec otherPhase) {
  const uint8_t* s = f.samples + static_cast<ptrdiff_t>(k) * f.width + f.left;
  const int32_t n = f.right - f.left;
  const SamplePairLoader pairs;
  const Vec lumaBefore = PairWeights(1, 3);
  const Vec lumaAfter = PairWeights(3, 1);
  // The difference's sign, which changes from column to column, goes into its weights.
  const Vec differenceBefore = PairWeights(-1, 3, otherPhase);
  const Vec differenceAfter = PairWeights(-3, 1, otherPhase);
  ForEachVector(n, [&](int32_t i) {
    const SamplePairs p = pairs.Load(s + i - 1);
    Store(luma + 1 + i, Add(SamplePairLoader::MultiplyAdd(p.before, lumaBefore),
                            SamplePairLoader::MultiplyAdd(p.after, lumaAfter)));
    Store(difference + 1 + i, Add(SamplePairLoader::MultiplyAdd(p.before, differenceBefore),
                                  SamplePairLoader::MultiplyAdd(p.after, differenceAfter)));
  });
  const int16_t first = static_cast<int16_t>(4 * (s[-1] + s[0]));
  const int16_t last = static_cast<int16_t>(4 * (s[n] + s[n + 1]));
  std::memcpy(luma, &first, sizeof first);
  std::memcpy(luma + n + 1, &last, sizeof last);
}

struct LumaChromaLines {
  const int16_t* lumaAbove;
  const int16_t* luma;
  const int16_t* lumaBelow;
  const int16_t* differenceAbove;
  const int16_t* difference;
  const int16_t* differenceBelow;
};

// On odd lines U is this line's difference and V the one interpolated from above and below; on
// even lines the other way round.
template <bool kOddLine, bool kNarrow, bool kWords>
KERNEL_ROW void LumaChromaStillRow(const LumaChromaLines& l, int32_t n, const LumaChromaFactors& c,
                                   const RowWriter<kWords>& out) {
  ForEachVector(n, [&](int32_t i) {
    const Vec y = Load(l.luma + 1 + i);
    const Vec ybl = Sub(y, c.blk8);
    const Vec own = Load(l.difference + 1 + i);
    const Vec across =
        ShiftRight<1>(Add(Load(l.differenceAbove + 1 + i), Load(l.differenceBelow + 1 + i)));
    const Vec u = Sub(Zero(), kOddLine ? own : across);
    const Vec v = kOddLine ? across : own;
    const Vec twice = ShiftLeft<1>(y);
    const Vec horizontal = Sub(twice, Add(Load(l.luma + i), Load(l.luma + 2 + i)));
    const Vec vertical = Sub(twice, Add(Load(l.lumaAbove + 1 + i), Load(l.lumaBelow + 1 + i)));
    const Vec edge = ScaledEdge(Add(ShiftRight<3>(horizontal), ShiftRight<4>(vertical)), c);
    out.Put(i, {AddSaturated(BlueOf<kNarrow>(u, v, ybl, c), edge),
                AddSaturated(GreenOf<kNarrow>(ybl, ProductTables(u, v, c), c), edge),
                AddSaturated(RedOf<kNarrow>(u, ybl, c), edge)});
  });
}

template <bool kNarrow, bool kWords>
void LumaChromaStill(const LumaChromaJob& job, const RowPacker& packer, LineStores* stores) {
  const FrameView& f = job.frame;
  const LumaChromaFactors c = FactorsOf<kNarrow>(job);
  const int32_t n = f.right - f.left;
  int16_t* luma[3];
  int16_t* difference[3];
  for (int i = 0; i < 3; ++i) {
    luma[i] = stores->TakeNarrow();
    difference[i] = stores->TakeNarrow();
  }
  const RowStore indices = stores->TakeRowStore();
  // All ones on the columns whose difference changes sign; the vectors start on even offsets.
  const Vec otherPhase = ((f.left - f.cfaPhase) & 1) == 0 ? Alternate(0, -1) : Alternate(-1, 0);
  // Slot of raw line k: k mod 3, lines top-1 .. bottom.
  auto slot = [](int32_t k) { return ((k % 3) + 3) % 3; };
  LumaChromaLine(f, f.top - 1, luma[slot(f.top - 1)], difference[slot(f.top - 1)], otherPhase);
  LumaChromaLine(f, f.top, luma[slot(f.top)], difference[slot(f.top)], otherPhase);
  for (int32_t k = f.top; k < f.bottom; ++k) {
    LumaChromaLine(f, k + 1, luma[slot(k + 1)], difference[slot(k + 1)], otherPhase);
    const RowWriter<kWords> out(packer, indices, DestRow(job.dest, f, k));
    const LumaChromaLines lines{luma[slot(k - 1)],   luma[slot(k)],
                                luma[slot(k + 1)],   difference[slot(k - 1)],
                                difference[slot(k)], difference[slot(k + 1)]};
    if ((k & 1) != 0) {
      LumaChromaStillRow<true, kNarrow>(lines, n, c, out);
    } else {
      LumaChromaStillRow<false, kNarrow>(lines, n, c, out);
    }
    out.Finish(n);
  }
}

// The six samples d = -2..3 around column x of a 2x2 block, for kLanes blocks, from the
// little-endian words at columns x - 2, x and x + 2.
struct BlockSamples {
  Vec m2, m1, p0, p1, p2, p3;
};

BlockSamples LoadBlockSamples(const uint8_t* columnMinus2) {
  const Vec low = Splat(0xFF);
  const Vec w0 = LoadWords(columnMinus2);
  const Vec w1 = LoadWords(columnMinus2 + 2);
  const Vec w2 = LoadWords(columnMinus2 + 4);
  return {And(w0, low), ShiftRightLogical<8>(w0), And(w1, low), ShiftRightLogical<8>(w1),
          And(w2, low), ShiftRightLogical<8>(w2)};
}

Vec EdgeOfEvenPixel(const BlockSamples& s, const LumaChromaFactors& c) {
  return ScaledEdge(ShiftRight<2>(Sub(ShiftLeft<1>(s.p0), Add(s.m2, s.p2))), c);
}
Vec EdgeOfOddPixel(const BlockSamples& s, const LumaChromaFactors& c) {
  return ScaledEdge(ShiftRight<2>(Sub(Add(ShiftLeft<1>(s.p1), s.p2), Add(s.p3, Add(s.m1, s.p0)))),
                    c);
}

// Red, green and blue shared by a block row's pixels, each plus the pixel's edge term.
Channels WithEdge(Vec blue, Vec green, Vec red, Vec edge) {
  return {AddSaturated(blue, edge), AddSaturated(green, edge), AddSaturated(red, edge)};
}

template <bool kNarrow, bool kWords>
KERNEL_ROW void LumaChromaFast(const LumaChromaJob& job, const RowPacker& packer,
                               LineStores* stores) {
  const FrameView& f = job.frame;
  const LumaChromaFactors c = FactorsOf<kNarrow>(job);
  const int32_t pairs = (f.right - f.left) / 2;
  const RowStore indicesA = stores->TakeRowStore();
  const RowStore indicesB = stores->TakeRowStore();
  for (int32_t k = f.top; k < f.bottom; k += 2) {
    const uint8_t* lineA = f.samples + static_cast<ptrdiff_t>(k) * f.width + (f.left - 2);
    const uint8_t* lineB = lineA + f.width;
    const RowWriter<kWords> outA(packer, indicesA, DestRow(job.dest, f, k));
    const RowWriter<kWords> outB(packer, indicesB, DestRow(job.dest, f, k + 1));
    ForEachVector(pairs, [&](int32_t i) {
      const BlockSamples a = LoadBlockSamples(lineA + 2 * i);
      const BlockSamples b = LoadBlockSamples(lineB + 2 * i);
      const Vec sideA = Add(a.m1, a.p1);
      const Vec sideB = Add(b.m1, b.p1);
      const Vec yabl = Sub(ShiftLeft<1>(Add(sideA, ShiftLeft<1>(a.p0))), c.blk8);
      const Vec ybbl = Sub(ShiftLeft<1>(Add(sideB, ShiftLeft<1>(b.p0))), c.blk8);
      const Vec u = ShiftLeft<1>(Sub(ShiftLeft<1>(a.p0), sideA));
      const Vec v = ShiftLeft<1>(Sub(sideB, ShiftLeft<1>(b.p0)));
      const Vec tables = ProductTables(u, v, c);
      const Vec red = RedOf<kNarrow>(u, yabl, c);
      const Vec blue = BlueOf<kNarrow>(u, v, yabl, c);
      const Vec greenA = GreenOf<kNarrow>(yabl, tables, c);
      const Vec greenB = GreenOf<kNarrow>(ybbl, tables, c);
      outA.PutPairs(i, WithEdge(blue, greenA, red, EdgeOfEvenPixel(a, c)),
                    WithEdge(blue, greenA, red, EdgeOfOddPixel(a, c)));
      outB.PutPairs(i, WithEdge(blue, greenB, red, EdgeOfEvenPixel(b, c)),
                    WithEdge(blue, greenB, red, EdgeOfOddPixel(b, c)));
    });
    outA.FinishPairs(pairs);
    outB.FinishPairs(pairs);
  }
}

// The block kernels work on whole 2x2 blocks and at least one vector of them.
bool FitsBlockVectors(const FrameView& f) {
  const int32_t n = f.right - f.left;
  return n % 2 == 0 && (f.bottom - f.top) % 2 == 0 && n / 2 >= kLanes;
}

// 16-bit output also needs the five-bit gamma to be countable.
bool FitsPacking(const GammaPacking* packing, int32_t colorFormat) {
  return packing != nullptr && packing->flatBeyondEnds &&
         (IsColour24(colorFormat) || packing->fiveBitCountable);
}

void LumaChroma(const LumaChromaJob& job) {
  const VectorCodeScope scope;
  if (const KernelSet* other = TablePackingSet(job.packing)) return other->lumaChroma(job);
  if (!IsColourFormat(job.colorFormat)) return;
  const FrameView& f = job.frame;
  const int32_t n = f.right - f.left;
  const bool fast = IsFastFormat(job.colorFormat);
  // STILL rows of 16-bit pixels are packed two vectors at a time.
  const int32_t rowVectors = IsColour24(job.colorFormat) ? kPackVectors : 2;
  const bool fits = FitsLumaChromaLanes(job) && FitsPacking(job.packing, job.colorFormat) &&
                    (fast ? FitsBlockVectors(f) : n % 2 == 0 && n >= rowVectors * kLanes);
  if (!fits) {
    ReferenceKernels().lumaChroma(job);
    return;
  }
  LineStores stores(job.workspace, f.width);
  const RowPacker packer(*job.packing);
  WithFlag(FitsNarrowProducts(job), [&](auto narrow) {
    WithFlag(!IsColour24(job.colorFormat), [&](auto words) {
      if (fast) {
        LumaChromaFast<narrow, words>(job, packer, &stores);
      } else {
        LumaChromaStill<narrow, words>(job, packer, &stores);
      }
    });
  });
}

// The samples of one raw line around column x of kLanes 2x2 blocks: columns x - 1, x, x + 1 and
// x + 2, from the words at columns x - 1, x and x + 2.
struct BayerSamples {
  Vec m1, p0, p1, p2;
};

BayerSamples LoadBayerSamples(const uint8_t* column) {
  const Vec low = Splat(0xFF);
  const Vec before = LoadWords(column - 1);
  const Vec here = LoadWords(column);
  return {And(before, low), And(here, low), ShiftRightLogical<8>(here),
          And(LoadWords(column + 2), low)};
}

// The four sites of kLanes blocks, inputs before the matrix or gamma: green on the red line,
// red, blue, green on the blue line.
struct BlockPrimaries {
  Channels g;
  Channels r;
  Channels b;
  Channels h;
};

Vec TwiceSum(Vec x, Vec y) { return ShiftLeft<1>(Add(x, y)); }
Vec Four(Vec x) { return ShiftLeft<2>(x); }
Vec Sum(Vec w, Vec x, Vec y, Vec z) { return Add(Add(w, x), Add(y, z)); }

// Lines k - 1 (above), k, k + 1 and k + 2 (below) of the blocks at line k.
BlockPrimaries BayerBlock(const BayerSamples& above, const BayerSamples& a, const BayerSamples& b,
                          const BayerSamples& below) {
  BlockPrimaries p;
  p.g = {TwiceSum(above.p0, b.p0), Four(a.p0), TwiceSum(a.m1, a.p1)};
  p.r = {Sum(above.p0, above.p2, b.p0, b.p2), Sum(a.p0, a.p2, above.p1, b.p1), Four(a.p1)};
  p.b = {Four(b.p0), Sum(a.p0, below.p0, b.m1, b.p1), Sum(a.m1, a.p1, below.m1, below.p1)};
  p.h = {TwiceSum(b.p0, b.p2), Four(b.p1), TwiceSum(a.p1, below.p1)};
  return p;
}

Channels LessBlack(const Channels& c, Vec black) {
  return {Sub(c.blue, black), Sub(c.green, black), Sub(c.red, black)};
}
BlockPrimaries LessBlack(const BlockPrimaries& p, Vec black) {
  return {LessBlack(p.g, black), LessBlack(p.r, black), LessBlack(p.b, black),
          LessBlack(p.h, black)};
}

// The matrix rows as factor patterns for MultiplyAdd: blue and green input weights, then the red
// input weight against a zero lane.
struct MatrixFactors {
  Vec blueGreen[3];
  Vec red[3];
};

Channels Matrix(const Channels& in, const MatrixFactors& m) {
  const Pairs blueGreen = Pair(in.blue, in.green);
  const Pairs red = Pair(in.red, Zero());
  return {MultiplyAdd<8>(blueGreen, m.blueGreen[0], red, m.red[0]),
          MultiplyAdd<8>(blueGreen, m.blueGreen[1], red, m.red[1]),
          MultiplyAdd<8>(blueGreen, m.blueGreen[2], red, m.red[2])};
}

// FAST: samples less black, red and blue sites scaled by their gains (v x gain) >> 8, formed as
// the high half of (v << 7) x (gain << 1), exact for |gain| up to 8192.
struct BayerGains {
  Vec black;  // BLK8 >> 3
  Vec red;    // gain << 1
  Vec blue;
};

BayerSamples Reduced(const BayerSamples& s, Vec black) {
  return {Sub(s.m1, black), Sub(s.p0, black), Sub(s.p1, black), Sub(s.p2, black)};
}
Vec Scaled(Vec v, Vec gain) { return MulHigh(ShiftLeft<7>(v), gain); }
// Red lines: the odd columns (x - 1, x + 1) are red sites.
BayerSamples RedLine(const BayerSamples& s, const BayerGains& g) {
  const BayerSamples v = Reduced(s, g.black);
  return {Scaled(v.m1, g.red), v.p0, Scaled(v.p1, g.red), v.p2};
}
// Blue lines: the even columns (x, x + 2) are blue sites.
BayerSamples BlueLine(const BayerSamples& s, const BayerGains& g) {
  const BayerSamples v = Reduced(s, g.black);
  return {v.m1, Scaled(v.p0, g.blue), v.p1, Scaled(v.p2, g.blue)};
}

bool FitsGain(int32_t gain) { return gain >= -8192 && gain <= 8192; }

template <bool kFast, bool kWords>
KERNEL_ROW void BayerRows(const BayerJob& job, const RowPacker& packer, LineStores* stores) {
  const FrameView& f = job.frame;
  const RowStore indicesA = stores->TakeRowStore();
  const RowStore indicesB = stores->TakeRowStore();
  const int32_t pairs = (f.right - f.left) / 2;
  MatrixFactors m;
  for (int r = 0; r < 3; ++r) {
    m.blueGreen[r] = PairFactors(job.matrix[3 * r], job.matrix[3 * r + 1]);
    m.red[r] = PairFactors(job.matrix[3 * r + 2], 0);
  }
  const BayerGains gains{Splat(static_cast<int16_t>(f.blk8 >> 3)),
                         Splat(static_cast<int16_t>(job.redGain * 2)),
                         Splat(static_cast<int16_t>(job.blueGain * 2))};
  const Vec black = Splat(static_cast<int16_t>(f.blk8 >> 1));
  for (int32_t k = f.top; k < f.bottom; k += 2) {
    const uint8_t* lineA = f.samples + static_cast<ptrdiff_t>(k) * f.width + f.left;
    const RowWriter<kWords> outA(packer, indicesA, DestRow(job.dest, f, k));
    const RowWriter<kWords> outB(packer, indicesB, DestRow(job.dest, f, k + 1));
    ForEachVector(pairs, [&](int32_t i) {
      const uint8_t* column = lineA + 2 * i;
      BayerSamples above = LoadBayerSamples(column - f.width);
      BayerSamples a = LoadBayerSamples(column);
      BayerSamples b = LoadBayerSamples(column + f.width);
      BayerSamples below = LoadBayerSamples(column + 2 * f.width);
      if constexpr (kFast) {
        above = BlueLine(above, gains);
        a = RedLine(a, gains);
        b = BlueLine(b, gains);
        below = RedLine(below, gains);
      }
      if constexpr (kFast) {
        const BlockPrimaries p = BayerBlock(above, a, b, below);
        outA.PutPairs(i, p.g, p.r);
        outB.PutPairs(i, p.b, p.h);
      } else {
        const BlockPrimaries p = LessBlack(BayerBlock(above, a, b, below), black);
        outA.PutPairs(i, Matrix(p.g, m), Matrix(p.r, m));
        outB.PutPairs(i, Matrix(p.b, m), Matrix(p.h, m));
      }
    });
    outA.FinishPairs(pairs);
    outB.FinishPairs(pairs);
  }
}

bool FitsMatrixLanes(const int32_t (&matrix)[9]) {
  for (int32_t factor : matrix) {
    if (!FitsLane(factor)) return false;
  }
  return true;
}

void Bayer(const BayerJob& job) {
  const VectorCodeScope scope;
  if (const KernelSet* other = TablePackingSet(job.packing)) return other->bayer(job);
  if (!IsColourFormat(job.colorFormat)) return;
  const FrameView& f = job.frame;
  const bool fast = IsFastFormat(job.colorFormat);
  const bool fits =
      FitsBlockVectors(f) && IsBlackLevelInRange(f.blk8) &&
      FitsPacking(job.packing, job.colorFormat) &&
      (fast ? FitsGain(job.redGain) && FitsGain(job.blueGain) : FitsMatrixLanes(job.matrix));
  if (!fits) {
    ReferenceKernels().bayer(job);
    return;
  }
  LineStores stores(job.workspace, f.width);
  const RowPacker packer(*job.packing);
  WithFlag(fast, [&](auto fastRows) {
    WithFlag(!IsColour24(job.colorFormat),
             [&](auto words) { BayerRows<fastRows, words>(job, packer, &stores); });
  });
}

bool FitsGrayVectors(const GrayJob& job) {
  const int32_t n = job.frame.right - job.frame.left;
  return n % 2 == 0 && n >= kPackVectors * kLanes && IsBlackLevelInRange(job.frame.blk8) &&
         job.sharpness >= 0 && job.sharpness <= 2 && job.packing != nullptr &&
         job.packing->flatBeyondEnds;
}

KERNEL_ROW void LumaChromaGray(const GrayJob& job) {
  const VectorCodeScope scope;
  if (const KernelSet* other = TablePackingSet(job.packing)) return other->lumaChromaGray(job);
  if (!FitsGrayVectors(job)) {
    ReferenceKernels().lumaChromaGray(job);
    return;
  }
  const FrameView& f = job.frame;
  LineStores stores(job.workspace, f.width);
  int16_t* indices = stores.TakeNarrow();
  const RowPacker packer(*job.packing);
  const int32_t n = f.right - f.left;
  const Vec edgeScale = EdgeScale(job.sharpness);
  const Vec black = Splat(static_cast<int16_t>(f.blk8 >> 2));
  for (int32_t k = f.top; k < f.bottom; ++k) {
    const uint8_t* s = f.samples + static_cast<ptrdiff_t>(k) * f.width + f.left;
    uint8_t* row = DestRow(job.dest, f, k);
    int32_t variant = job.colorFormat;
    if (variant == 8) variant = ((k - f.top) & 1) == 0 ? 6 : 7;
    ForEachVector(n, [&](int32_t i) {
      const Vec pair = Add(LoadBytes(s + i), LoadBytes(s + i + 1));
      if (variant == 6) {
        // The low eight bits of the value.
        StoreBytes(row + i, And(ShiftRight<1>(Sub(pair, black)), Splat(0xFF)));
        return;
      }
      const Vec outer = Add(LoadBytes(s + i - 1), LoadBytes(s + i + 2));
      const Vec edge = MulLow(ShiftRight<1>(Sub(pair, outer)), edgeScale);
      if (variant == 7) {
        StoreBytes(row + i, Add(edge, Splat(127)));  // limited to 0..255 by the store
      } else {
        Store(indices + i, ToIndex(Add(ShiftLeft<1>(Sub(pair, black)), edge)));
      }
    });
    if (variant != 6 && variant != 7) PackGrayRow(indices, n, row, packer);
  }
}

KERNEL_ROW void BayerGray(const GrayJob& job) {
  const VectorCodeScope scope;
  if (const KernelSet* other = TablePackingSet(job.packing)) return other->bayerGray(job);
  if (!FitsGrayVectors(job)) {
    ReferenceKernels().bayerGray(job);
    return;
  }
  const FrameView& f = job.frame;
  LineStores stores(job.workspace, f.width);
  int16_t* indices = stores.TakeNarrow();
  const RowPacker packer(*job.packing);
  const int32_t n = f.right - f.left;
  const Vec black = Splat(static_cast<int16_t>(f.blk8 >> 1));
  for (int32_t k = f.top; k < f.bottom; ++k) {
    const uint8_t* mid = f.samples + static_cast<ptrdiff_t>(k) * f.width + f.left;
    const uint8_t* up = mid - f.width;
    const uint8_t* down = mid + f.width;
    // All ones on the green lanes: where line and column (relative to the origin) have the same
    // parity; vectors start on even columns.
    const Vec green = ((k - f.top) & 1) == 0 ? Alternate(-1, 0) : Alternate(0, -1);
    ForEachVector(n, [&](int32_t i) {
      const Vec centre = LoadBytes(mid + i);
      const Vec vertical = Add(LoadBytes(up + i), LoadBytes(down + i));
      const Vec horizontal = Add(LoadBytes(mid + i - 1), LoadBytes(mid + i + 1));
      const Vec diagonal = Add(Add(LoadBytes(up + i - 1), LoadBytes(up + i + 1)),
                               Add(LoadBytes(down + i - 1), LoadBytes(down + i + 1)));
      const Vec greenValue =
          Add(ShiftLeft<1>(centre), Add(ShiftRight<1>(vertical), ShiftRight<1>(horizontal)));
      const Vec otherValue =
          Add(centre, Add(ShiftRight<1>(Add(vertical, horizontal)), ShiftRight<2>(diagonal)));
      const Vec value = Xor(otherValue, And(Xor(greenValue, otherValue), green));
      Store(indices + i, ToIndex(Sub(value, black)));
    });
    PackGrayRow(indices, n, DestRow(job.dest, f, k), packer);
  }
}
