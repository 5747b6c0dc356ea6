// The vector operations of the 256-bit kernel sets: sixteen 16-bit lanes. Included, like
// fast_kernels_impl.h, inside the anonymous namespace of a file built for AVX2 or more, after
// <immintrin.h>.

using Vec = __m256i;
constexpr int32_t kLanes = 16;

Vec Zero() { return _mm256_setzero_si256(); }
// Clears the upper halves of the registers, which SSE code that runs next would otherwise merge
// into on every instruction.
void LeaveVectorCode() { _mm256_zeroupper(); }
Vec Splat(int16_t value) { return _mm256_set1_epi16(value); }
// Lanes alternate `even`, `odd`.
Vec Alternate(int16_t even, int16_t odd) {
  return _mm256_set1_epi32(static_cast<int32_t>(
      static_cast<uint16_t>(even) | (static_cast<uint32_t>(static_cast<uint16_t>(odd)) << 16)));
}
// kLanes samples, widened.
Vec LoadBytes(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
// kLanes pairs of samples as little-endian words: the first of each pair in the low byte.
Vec LoadWords(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void StoreWords(uint8_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
Vec Load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void Store(int16_t* p, Vec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
// A 16-byte shuffle table, in every 128-bit half.
Vec LoadTable(const uint8_t* p) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
// Bytes of `table` chosen by the bytes of `selector` (within each 128-bit half).
Vec Shuffle(Vec table, Vec selector) { return _mm256_shuffle_epi8(table, selector); }

// kLanes values limited to 0..255, as bytes.
void StoreBytes(uint8_t* p, Vec v) {
  const Vec packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(v, v), 0x08);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
}

Vec Add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
Vec Sub(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
Vec AddSaturated(Vec a, Vec b) { return _mm256_adds_epi16(a, b); }
Vec Min(Vec a, Vec b) { return _mm256_min_epi16(a, b); }
Vec Max(Vec a, Vec b) { return _mm256_max_epi16(a, b); }
Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
Vec MulLow(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
template <int kBits>
Vec ShiftLeft(Vec v) {
  return _mm256_slli_epi16(v, kBits);
}
template <int kBits>
Vec ShiftRight(Vec v) {
  return _mm256_srai_epi16(v, kBits);
}
template <int kBits>
Vec ShiftRightLogical(Vec v) {
  return _mm256_srli_epi16(v, kBits);
}
// (a x b) >> 16 per lane.
Vec MulHigh(Vec a, Vec b) { return _mm256_mulhi_epi16(a, b); }

// Byte lanes, for the five-bit gamma: two vectors of values 0..255 packed into one (within
// 128-bit halves), and the two widened back in the same order.
Vec PackBytes(Vec a, Vec b) { return _mm256_packus_epi16(a, b); }
Vec WidenLowBytes(Vec v) { return _mm256_unpacklo_epi8(v, Zero()); }
Vec WidenHighBytes(Vec v) { return _mm256_unpackhi_epi8(v, Zero()); }
// All ones where a > b.
Vec GreaterBytes(Vec a, Vec b) { return _mm256_cmpgt_epi8(a, b); }
Vec AddBytes(Vec a, Vec b) { return _mm256_add_epi8(a, b); }
Vec SubBytes(Vec a, Vec b) { return _mm256_sub_epi8(a, b); }
Vec SplatByte(uint8_t value) { return _mm256_set1_epi8(static_cast<char>(value)); }
// 2 kLanes bytes as PackBytes leaves them, stored in the order of the two vectors' lanes.
void StoreBytePixels(uint8_t* p, Vec bytes) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute4x64_epi64(bytes, 0xD8));
}

// Two 16-bit inputs per 32-bit lane, for MultiplyAdd.
struct Pairs {
  Vec low;
  Vec high;
};
Pairs Pair(Vec a, Vec b) { return {_mm256_unpacklo_epi16(a, b), _mm256_unpackhi_epi16(a, b)}; }
Vec PairFactors(int32_t first, int32_t second) {
  return _mm256_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(second) << 16) |
                                                (static_cast<uint32_t>(first) & 0xFFFFu)));
}
// (x.first * f.first + x.second * f.second + y.first * g.first + y.second * g.second) >> kShift,
// saturated to 16 bits.
template <int kShift>
Vec MultiplyAdd(const Pairs& x, Vec f, const Pairs& y, Vec g) {
  const Vec low = _mm256_add_epi32(_mm256_madd_epi16(x.low, f), _mm256_madd_epi16(y.low, g));
  const Vec high = _mm256_add_epi32(_mm256_madd_epi16(x.high, f), _mm256_madd_epi16(y.high, g));
  return _mm256_packs_epi32(_mm256_srai_epi32(low, kShift), _mm256_srai_epi32(high, kShift));
}

// Lanes of `even` and `odd` interleaved: the first kLanes results, then the next kLanes.
void Interleave(Vec even, Vec odd, Vec* first, Vec* second) {
  const Vec low = _mm256_unpacklo_epi16(even, odd);
  const Vec high = _mm256_unpackhi_epi16(even, odd);
  *first = _mm256_permute2x128_si256(low, high, 0x20);
  *second = _mm256_permute2x128_si256(low, high, 0x31);
}

// kLanes pixels' channel indices, eight bytes a pixel: blue, green, red and a zero word. The
// unpacks work within 128-bit halves and the pixels are left in the order they give, which
// PixelSlot tells; putting them back in order would cost shuffles on the one port that has them.
void StorePixelIndices(uint8_t* p, Vec blue, Vec green, Vec red) {
  const Vec blueGreenLow = _mm256_unpacklo_epi16(blue, green);
  const Vec blueGreenHigh = _mm256_unpackhi_epi16(blue, green);
  const Vec redLow = _mm256_unpacklo_epi16(red, Zero());
  const Vec redHigh = _mm256_unpackhi_epi16(red, Zero());
  StoreWords(p, _mm256_unpacklo_epi32(blueGreenLow, redLow));         // pixels 0, 1, 8, 9
  StoreWords(p + 32, _mm256_unpackhi_epi32(blueGreenLow, redLow));    // 2, 3, 10, 11
  StoreWords(p + 64, _mm256_unpacklo_epi32(blueGreenHigh, redHigh));  // 4, 5, 12, 13
  StoreWords(p + 96, _mm256_unpackhi_epi32(blueGreenHigh, redHigh));  // 6, 7, 14, 15
}
// Where StorePixelIndices leaves pixel p (0 .. kLanes - 1), in eight-byte slots.
constexpr int32_t PixelSlot(int32_t p) { return 4 * ((p & 7) >> 1) + 2 * (p >> 3) + (p & 1); }

// The samples around kLanes columns as byte pairs of 16-bit lanes, for the line pass: one
// 16-byte load per half and two byte shuffles where widening would take four overlapping loads.
struct SamplePairs {
  Vec before;  // s(x - 1), s(x)
  Vec after;   // s(x + 1), s(x + 2)
};
class SamplePairLoader {
 public:
  SamplePairLoader() : before_(Controls(0)), after_(Controls(2)) {}
  // Columns x from `column` + 1 on. The high half is loaded from three bytes on, so that no byte
  // past the last one needed is read.
  SamplePairs Load(const uint8_t* column) const {
    const Vec bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(column + 3),
                                          reinterpret_cast<const __m128i*>(column));
    return {Shuffle(bytes, before_), Shuffle(bytes, after_)};
  }
  // Per lane, the first sample of a pair times the low byte of `weights` plus the second times
  // the high byte (signed).
  static Vec MultiplyAdd(Vec pairs, Vec weights) { return _mm256_maddubs_epi16(pairs, weights); }

 private:
  // Lane k takes the bytes k + offset and k + offset + 1 after `column`.
  static Vec Controls(int32_t offset) {
    alignas(32) uint8_t bytes[32];
    for (int32_t j = 0; j < 32; ++j) {
      const int32_t source = j / 2 + j % 2 + offset;
      bytes[j] = static_cast<uint8_t>(j < 16 ? source : source - 3);
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
  }

  Vec before_;
  Vec after_;
};
