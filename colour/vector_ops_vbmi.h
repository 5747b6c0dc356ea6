// Gamma lookups held in vector registers, for processors with AVX-512 VBMI and BITALG. Included
// after vector_ops_256.h, inside the same anonymous namespace.
//
// A byte permute of two 512-bit registers looks up 128 entries, so the 1024-entry table is read
// as 128 segments of 8 (GammaPacking's unit segments): the segment's base value and step mask by
// permutes, the rise inside the segment by counting the mask's bits up to the offset. Rows are
// then packed in registers, 64 pixels at a time: no table load and no pixel-sized store. Only
// this packing is 512 bits wide; it runs in loops of its own.

using Wide = __m512i;
constexpr int32_t kWideBytes = 64;
constexpr __mmask64 kAllBytes = ~__mmask64{0};

// The byte positions of 64 pixels in a vector of one channel: pixels in order, or pairs given as
// the even-column pixels' 32 bytes and then the odd-column pixels'.
constexpr int32_t BytePosition(bool pairs, int32_t pixel) {
  return pairs ? (pixel & 1) * (kWideBytes / 2) + (pixel >> 1) : pixel;
}

template <typename Fill>
Wide BytePattern(Fill fill) {
  alignas(64) uint8_t bytes[kWideBytes];
  for (int32_t j = 0; j < kWideBytes; ++j) bytes[j] = static_cast<uint8_t>(fill(j));
  return _mm512_load_si512(bytes);
}

// Where 24-bit output byte 64 c + j comes from: blue (the first table) or green (the second)
// through the permute's index, red through the masked permute that follows.
struct Bgr24Chunk {
  Wide index;
  __mmask64 red;
};

Bgr24Chunk Bgr24ChunkOf(bool pairs, int32_t chunk) {
  Bgr24Chunk c;
  c.index = BytePattern([&](int32_t j) {
    const int32_t q = kWideBytes * chunk + j;
    return BytePosition(pairs, q / 3) + (q % 3 == 1 ? kWideBytes : 0);
  });
  c.red = 0;
  for (int32_t j = 0; j < kWideBytes; ++j) {
    if ((kWideBytes * chunk + j) % 3 == 2) c.red |= __mmask64{1} << j;
  }
  return c;
}

// The bytes of 32 words from a vector of low bytes (the first table) and one of high bytes.
Wide WordsOf(bool pairs, int32_t half) {
  return BytePattern([&](int32_t j) {
    return BytePosition(pairs, kWideBytes / 2 * half + j / 2) + (j % 2) * kWideBytes;
  });
}

Wide Splat8(uint8_t value) { return _mm512_set1_epi8(static_cast<char>(value)); }
Wide Splat16(int16_t value) { return _mm512_set1_epi16(value); }
// Bits of x where the mask is set, of y elsewhere.
Wide Select(Wide mask, Wide x, Wide y) { return _mm512_ternarylogic_epi32(mask, x, y, 0xCA); }

class RegisterGamma {
 public:
  static constexpr bool kAvailable = true;
  static constexpr bool kGrayAvailable = true;
  // Pixels a row is packed by at a time.
  static constexpr int32_t kPixels = kWideBytes;
  static bool Fits(const GammaPacking& p) { return p.unitStepped; }
  // The set that packs from tables, for any other gamma table.
  static const KernelSet& Fallback() { return Avx512Kernels(); }
  // Every table this set is given (Fits).
  bool HoldsTable() const { return true; }

  explicit RegisterGamma(const GammaPacking& p)
      : base_{_mm512_loadu_si512(p.unitBase), _mm512_loadu_si512(p.unitBase + kWideBytes)},
        steps_{_mm512_loadu_si512(p.unitSteps), _mm512_loadu_si512(p.unitSteps + kWideBytes)},
        // The mask bits up to each offset 0..7 (bit 0 is never a step), by the index's low byte.
        upTo_(BytePattern([](int32_t j) { return (2 << j % kUnitSegmentWidth) - 1; })),
        lowBytes_(BytePattern([](int32_t j) { return 2 * j; })),
        bgr24_{Bgr24ChunkOf(false, 0), Bgr24ChunkOf(false, 1), Bgr24ChunkOf(false, 2)},
        bgr24Pairs_{Bgr24ChunkOf(true, 0), Bgr24ChunkOf(true, 1), Bgr24ChunkOf(true, 2)},
        words_{WordsOf(false, 0), WordsOf(false, 1)},
        wordPairs_{WordsOf(true, 0), WordsOf(true, 1)} {}

  // The gamma values of 32 indices 0..1023 from `a` and 32 from `b`, as bytes in that order.
  Wide Bytes(const int16_t* a, const int16_t* b) const {
    const Wide x = _mm512_loadu_si512(a);
    const Wide y = _mm512_loadu_si512(b);
    const Wide segment =
        _mm512_permutex2var_epi8(_mm512_srli_epi16(x, 3), lowBytes_, _mm512_srli_epi16(y, 3));
    // (Zero-masked only to keep the compiler from warning about the unmasked form's filler.)
    const Wide upTo =
        _mm512_maskz_permutexvar_epi8(kAllBytes, _mm512_permutex2var_epi8(x, lowBytes_, y), upTo_);
    const Wide steps = _mm512_permutex2var_epi8(steps_[0], segment, steps_[1]);
    return _mm512_add_epi8(_mm512_permutex2var_epi8(base_[0], segment, base_[1]),
                           _mm512_popcnt_epi8(_mm512_and_si512(steps, upTo)));
  }

  // 64 pixels of 24-bit output from their channels' bytes (BytePosition tells the order).
  template <bool kPairs>
  void StoreBgr24(uint8_t* at, Wide blue, Wide green, Wide red) const {
    const Bgr24Chunk* chunks = kPairs ? bgr24Pairs_ : bgr24_;
    for (int32_t c = 0; c < 3; ++c) {
      const Wide blueGreen = _mm512_permutex2var_epi8(blue, chunks[c].index, green);
      _mm512_storeu_si512(at + kWideBytes * c, _mm512_mask_permutexvar_epi8(
                                                   blueGreen, chunks[c].red, chunks[c].index, red));
    }
  }
  void StoreGray(uint8_t* at, Wide gray) const { _mm512_storeu_si512(at, gray); }

  // 64 pixels of 5-5-5 words from their channels' bytes; bit 15 keeps what the destination held.
  template <bool kPairs>
  void StoreWords(uint8_t* at, Wide blue, Wide green, Wide red) const {
    // Low bytes: blue's top five bits, green's next three; high bytes: green's top two, red's
    // top five. The 16-bit shifts carry bits across bytes only where the selects drop them.
    const Wide low = Select(Splat8(0x1F), _mm512_srli_epi16(blue, 3), _mm512_slli_epi16(green, 2));
    const Wide high = Select(Splat8(0x7C), _mm512_srli_epi16(red, 1), _mm512_srli_epi16(green, 6));
    const Wide* words = kPairs ? wordPairs_ : words_;
    for (int32_t w = 0; w < 2; ++w) {
      uint8_t* const p = at + kWideBytes * w;
      _mm512_storeu_si512(p, Select(Splat16(0x7FFF), _mm512_permutex2var_epi8(low, words[w], high),
                                    _mm512_loadu_si512(p)));
    }
  }

 private:
  Wide base_[2];
  Wide steps_[2];
  Wide upTo_;
  Wide lowBytes_;  // the low byte of each 16-bit lane of two vectors
  Bgr24Chunk bgr24_[3];
  Bgr24Chunk bgr24Pairs_[3];
  Wide words_[2];  // pixels 0..31 and 32..63: each one's low byte, then its high byte
  Wide wordPairs_[2];
};
