// The vector operations of the 512-bit kernel set: thirty-two 16-bit lanes. Included, like
// fast_kernels_impl.h, inside the anonymous namespace of a file built for AVX-512 (F, VL, BW, DQ),
// after <immintrin.h>.

using Vec = __m512i;
constexpr int32_t kLanes = 32;

// Every 32-bit lane, for the zero-masked forms used where the unmasked ones make the compiler
// warn about their filler.
constexpr __mmask16 kAllLanes = 0xFFFF;

Vec Zero() { return _mm512_setzero_si512(); }
// Clears the upper halves of the registers, which SSE code that runs next would otherwise merge
// into on every instruction.
void LeaveVectorCode() { _mm256_zeroupper(); }
Vec Splat(int16_t value) { return _mm512_set1_epi16(value); }
// Lanes alternate `even`, `odd`.
Vec Alternate(int16_t even, int16_t odd) {
  return _mm512_set1_epi32(static_cast<int32_t>(
      static_cast<uint16_t>(even) | (static_cast<uint32_t>(static_cast<uint16_t>(odd)) << 16)));
}
// kLanes samples, widened.
Vec LoadBytes(const uint8_t* p) {
  return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}
// kLanes pairs of samples as little-endian words: the first of each pair in the low byte.
Vec LoadWords(const uint8_t* p) { return _mm512_loadu_si512(p); }
void StoreWords(uint8_t* p, Vec v) { _mm512_storeu_si512(p, v); }
Vec Load(const int16_t* p) { return _mm512_loadu_si512(p); }
void Store(int16_t* p, Vec v) { _mm512_storeu_si512(p, v); }
// A 16-byte shuffle table, in every 128-bit quarter.
Vec LoadTable(const uint8_t* p) {
  return _mm512_maskz_broadcast_i32x4(kAllLanes,
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}
// Bytes of `table` chosen by the bytes of `selector` (within each 128-bit quarter).
Vec Shuffle(Vec table, Vec selector) { return _mm512_shuffle_epi8(table, selector); }

// kLanes values limited to 0..255, as bytes.
void StoreBytes(uint8_t* p, Vec v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                      _mm512_maskz_cvtusepi16_epi8(~__mmask32{0}, _mm512_max_epi16(v, Zero())));
}

Vec Add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
Vec Sub(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
Vec AddSaturated(Vec a, Vec b) { return _mm512_adds_epi16(a, b); }
Vec Min(Vec a, Vec b) { return _mm512_min_epi16(a, b); }
Vec Max(Vec a, Vec b) { return _mm512_max_epi16(a, b); }
Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
Vec MulLow(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
Vec Xor(Vec a, Vec b) { return _mm512_xor_si512(a, b); }
template <int kBits>
Vec ShiftLeft(Vec v) {
  return _mm512_slli_epi16(v, kBits);
}
template <int kBits>
Vec ShiftRight(Vec v) {
  return _mm512_srai_epi16(v, kBits);
}
template <int kBits>
Vec ShiftRightLogical(Vec v) {
  return _mm512_srli_epi16(v, kBits);
}
// (a x b) >> 16 per lane.
Vec MulHigh(Vec a, Vec b) { return _mm512_mulhi_epi16(a, b); }

// Byte lanes, for the five-bit gamma: two vectors of values 0..255 packed into one (within
// 128-bit quarters), and the two widened back in the same order.
Vec PackBytes(Vec a, Vec b) { return _mm512_packus_epi16(a, b); }
Vec WidenLowBytes(Vec v) { return _mm512_unpacklo_epi8(v, Zero()); }
Vec WidenHighBytes(Vec v) { return _mm512_unpackhi_epi8(v, Zero()); }
// All ones where a > b.
Vec GreaterBytes(Vec a, Vec b) { return _mm512_movm_epi8(_mm512_cmpgt_epi8_mask(a, b)); }
Vec AddBytes(Vec a, Vec b) { return _mm512_add_epi8(a, b); }
Vec SubBytes(Vec a, Vec b) { return _mm512_sub_epi8(a, b); }

// Two 16-bit inputs per 32-bit lane, for MultiplyAdd.
struct Pairs {
  Vec low;
  Vec high;
};
Pairs Pair(Vec a, Vec b) { return {_mm512_unpacklo_epi16(a, b), _mm512_unpackhi_epi16(a, b)}; }
Vec PairFactors(int32_t first, int32_t second) {
  return _mm512_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(second) << 16) |
                                                (static_cast<uint32_t>(first) & 0xFFFFu)));
}
// (x.first * f.first + x.second * f.second + y.first * g.first + y.second * g.second) >> kShift,
// saturated to 16 bits.
template <int kShift>
Vec MultiplyAdd(const Pairs& x, Vec f, const Pairs& y, Vec g) {
  const Vec low = _mm512_add_epi32(_mm512_madd_epi16(x.low, f), _mm512_madd_epi16(y.low, g));
  const Vec high = _mm512_add_epi32(_mm512_madd_epi16(x.high, f), _mm512_madd_epi16(y.high, g));
  return _mm512_packs_epi32(_mm512_maskz_srai_epi32(kAllLanes, low, kShift),
                            _mm512_maskz_srai_epi32(kAllLanes, high, kShift));
}

// Lanes of `even` and `odd` interleaved: the first kLanes results, then the next kLanes.
void Interleave(Vec even, Vec odd, Vec* first, Vec* second) {
  const Vec low = _mm512_unpacklo_epi16(even, odd);
  const Vec high = _mm512_unpackhi_epi16(even, odd);
  *first = _mm512_permutex2var_epi64(low, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), high);
  *second = _mm512_permutex2var_epi64(low, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), high);
}

// kLanes pixels' channel indices, eight bytes a pixel: blue, green, red and a zero word, in the
// order the unpacks within 128-bit quarters give (PixelSlot).
void StorePixelIndices(uint8_t* p, Vec blue, Vec green, Vec red) {
  const Vec blueGreenLow = _mm512_unpacklo_epi16(blue, green);
  const Vec blueGreenHigh = _mm512_unpackhi_epi16(blue, green);
  const Vec redLow = _mm512_unpacklo_epi16(red, Zero());
  const Vec redHigh = _mm512_unpackhi_epi16(red, Zero());
  StoreWords(p, _mm512_unpacklo_epi32(blueGreenLow, redLow));
  StoreWords(p + 64, _mm512_unpackhi_epi32(blueGreenLow, redLow));
  StoreWords(p + 128, _mm512_unpacklo_epi32(blueGreenHigh, redHigh));
  StoreWords(p + 192, _mm512_unpackhi_epi32(blueGreenHigh, redHigh));
}
// Where StorePixelIndices leaves pixel p (0 .. kLanes - 1), in eight-byte slots.
constexpr int32_t PixelSlot(int32_t p) { return 8 * ((p & 7) >> 1) + 2 * (p >> 3) + (p & 1); }
