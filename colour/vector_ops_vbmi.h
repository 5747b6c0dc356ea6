// Gamma lookups held in vector registers, for processors with AVX-512 VBMI and BITALG. Included
// after vector_ops_256.h, inside the same anonymous namespace.
//
// A byte permute of two registers looks up 64 entries, so the 1024-entry table is read as 64
// segments of 16 (GammaPacking's unit segments): the segment's base value and step masks by
// permutes, the rise inside the segment by counting the mask's bits up to the offset. Rows are
// then packed in registers: no table load and no pixel-sized store.

// The byte positions of a row's pixels in a 32-byte vector of one channel: pixels in order, or
// pairs given as the even-column pixels' 16 bytes and then the odd-column pixels'.
constexpr int32_t BytePosition(bool pairs, int32_t pixel) {
  return pairs ? (pixel & 1) * kLanes + (pixel >> 1) : pixel;
}

template <typename Fill>
Vec BytePattern(Fill fill) {
  alignas(32) uint8_t bytes[2 * kLanes];
  for (int32_t j = 0; j < 2 * kLanes; ++j) bytes[j] = static_cast<uint8_t>(fill(j));
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Where 24-bit output byte 32 c + j comes from: blue (the first table) or green (the second)
// through the permute's index, red through the masked permute that follows.
struct Bgr24Chunk {
  Vec index;
  __mmask32 red;
};

Bgr24Chunk Bgr24ChunkOf(bool pairs, int32_t chunk) {
  Bgr24Chunk c;
  c.index = BytePattern([&](int32_t j) {
    const int32_t q = 2 * kLanes * chunk + j;
    return BytePosition(pairs, q / 3) + (q % 3 == 1 ? 2 * kLanes : 0);
  });
  c.red = 0;
  for (int32_t j = 0; j < 2 * kLanes; ++j) {
    if ((2 * kLanes * chunk + j) % 3 == 2) c.red |= __mmask32{1} << j;
  }
  return c;
}

class RegisterGamma {
 public:
  static constexpr bool kAvailable = true;
  static bool Fits(const GammaPacking& p) { return p.unitStepped; }
  // The set that packs from tables, for any other gamma table.
  static const KernelSet& Fallback() { return Avx512Kernels(); }

  explicit RegisterGamma(const GammaPacking& p)
      : base_{LoadWords(p.unitBase), LoadWords(p.unitBase + 2 * kLanes)},
        stepsLow_{LoadWords(p.unitStepsLow), LoadWords(p.unitStepsLow + 2 * kLanes)},
        stepsHigh_{LoadWords(p.unitStepsHigh), LoadWords(p.unitStepsHigh + 2 * kLanes)},
        // The mask bits up to each offset 0..15 (bit 0 is never a step), in both halves.
        upToLow_(BytePattern([](int32_t j) { return j % 16 >= 7 ? 0xFF : (2 << j % 16) - 1; })),
        upToHigh_(BytePattern([](int32_t j) {
          return j % 16 < 8 ? 0 : j % 16 == 15 ? 0xFF : (2 << (j % 16 - 8)) - 1;
        })),
        lowBytes_(BytePattern([](int32_t j) { return 2 * j; })),
        bgr24_{Bgr24ChunkOf(false, 0), Bgr24ChunkOf(false, 1), Bgr24ChunkOf(false, 2)},
        bgr24Pairs_{Bgr24ChunkOf(true, 0), Bgr24ChunkOf(true, 1), Bgr24ChunkOf(true, 2)} {}

  // The gamma values of indices 0..1023: the lanes of `a`, then those of `b`, as bytes.
  Vec Bytes(Vec a, Vec b) const {
    const Vec segment =
        _mm256_permutex2var_epi8(ShiftRightLogical<4>(a), lowBytes_, ShiftRightLogical<4>(b));
    const Vec offset = And(_mm256_permutex2var_epi8(a, lowBytes_, b), Splat(0x0F0F));
    const Vec base = _mm256_permutex2var_epi8(base_[0], segment, base_[1]);
    const Vec low = And(_mm256_permutex2var_epi8(stepsLow_[0], segment, stepsLow_[1]),
                        Shuffle(upToLow_, offset));
    const Vec high = And(_mm256_permutex2var_epi8(stepsHigh_[0], segment, stepsHigh_[1]),
                         Shuffle(upToHigh_, offset));
    return AddBytes(base, AddBytes(_mm256_popcnt_epi8(low), _mm256_popcnt_epi8(high)));
  }

  // 32 pixels of 24-bit output from their channels' bytes (BytePosition tells the order).
  template <bool kPairs>
  void StoreBgr24(uint8_t* at, Vec blue, Vec green, Vec red) const {
    const Bgr24Chunk* chunks = kPairs ? bgr24Pairs_ : bgr24_;
    for (int32_t c = 0; c < 3; ++c) {
      const Vec blueGreen = _mm256_permutex2var_epi8(blue, chunks[c].index, green);
      StoreWords(at + 2 * kLanes * c,
                 _mm256_mask_permutexvar_epi8(blueGreen, chunks[c].red, chunks[c].index, red));
    }
  }

 private:
  Vec base_[2];
  Vec stepsLow_[2];
  Vec stepsHigh_[2];
  Vec upToLow_;
  Vec upToHigh_;
  Vec lowBytes_;  // the low byte of each 16-bit lane of two vectors
  Bgr24Chunk bgr24_[3];
  Bgr24Chunk bgr24Pairs_[3];
};
