// The fast kernels for processors with SSSE3: eight 16-bit lanes.
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "colour/fast_kernels.h"
#include "colour/kernel_jobs.h"
#include "colour/pixel_output.h"
#include "colour/row_packing.h"

// Only the functions defined below are built for the instruction set; everything included above
// stays plain.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

namespace lumo::colour {
namespace {

using Vec = __m128i;
constexpr int32_t kLanes = 8;

Vec Zero() { return _mm_setzero_si128(); }
// 128-bit code leaves no upper halves to clear.
void LeaveVectorCode() {}
Vec Splat(int16_t value) { return _mm_set1_epi16(value); }
// Lanes alternate `even`, `odd`.
Vec Alternate(int16_t even, int16_t odd) {
  return _mm_set1_epi32(static_cast<int32_t>(
      static_cast<uint16_t>(even) | (static_cast<uint32_t>(static_cast<uint16_t>(odd)) << 16)));
}
// kLanes samples, widened.
Vec LoadBytes(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), Zero());
}
// kLanes pairs of samples as little-endian words: the first of each pair in the low byte.
Vec LoadWords(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void StoreWords(uint8_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
Vec Load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(int16_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// A 16-byte shuffle table, in every 128-bit half.
Vec LoadTable(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// Bytes of `table` chosen by the bytes of `selector` (within each 128-bit half).
Vec Shuffle(Vec table, Vec selector) { return _mm_shuffle_epi8(table, selector); }

// kLanes values limited to 0..255, as bytes.
void StoreBytes(uint8_t* p, Vec v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v));
}

Vec Add(Vec a, Vec b) { return _mm_add_epi16(a, b); }
Vec Sub(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
Vec AddSaturated(Vec a, Vec b) { return _mm_adds_epi16(a, b); }
Vec Min(Vec a, Vec b) { return _mm_min_epi16(a, b); }
Vec Max(Vec a, Vec b) { return _mm_max_epi16(a, b); }
Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
Vec MulLow(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
Vec Xor(Vec a, Vec b) { return _mm_xor_si128(a, b); }
template <int kBits>
Vec ShiftLeft(Vec v) {
  return _mm_slli_epi16(v, kBits);
}
template <int kBits>
Vec ShiftRight(Vec v) {
  return _mm_srai_epi16(v, kBits);
}
template <int kBits>
Vec ShiftRightLogical(Vec v) {
  return _mm_srli_epi16(v, kBits);
}
// (a x b) >> 16 per lane.
Vec MulHigh(Vec a, Vec b) { return _mm_mulhi_epi16(a, b); }

// Byte lanes, for the five-bit gamma: two vectors of values 0..255 packed into one (within
// 128-bit halves), and the two widened back in the same order.
Vec PackBytes(Vec a, Vec b) { return _mm_packus_epi16(a, b); }
Vec WidenLowBytes(Vec v) { return _mm_unpacklo_epi8(v, Zero()); }
Vec WidenHighBytes(Vec v) { return _mm_unpackhi_epi8(v, Zero()); }
// All ones where a > b.
Vec GreaterBytes(Vec a, Vec b) { return _mm_cmpgt_epi8(a, b); }
Vec AddBytes(Vec a, Vec b) { return _mm_add_epi8(a, b); }
Vec SubBytes(Vec a, Vec b) { return _mm_sub_epi8(a, b); }

// Two 16-bit inputs per 32-bit lane, for MultiplyAdd.
struct Pairs {
  Vec low;
  Vec high;
};
Pairs Pair(Vec a, Vec b) { return {_mm_unpacklo_epi16(a, b), _mm_unpackhi_epi16(a, b)}; }
// Pair products summed, per 32-bit lane, with a factor pattern from PairFactors.
Vec PairFactors(int32_t first, int32_t second) {
  return _mm_set1_epi32(static_cast<int32_t>((static_cast<uint32_t>(second) << 16) |
                                             (static_cast<uint32_t>(first) & 0xFFFFu)));
}
// (x.first * f.first + x.second * f.second + y.first * g.first + y.second * g.second) >> kShift,
// saturated to 16 bits.
template <int kShift>
Vec MultiplyAdd(const Pairs& x, Vec f, const Pairs& y, Vec g) {
  const Vec low = _mm_add_epi32(_mm_madd_epi16(x.low, f), _mm_madd_epi16(y.low, g));
  const Vec high = _mm_add_epi32(_mm_madd_epi16(x.high, f), _mm_madd_epi16(y.high, g));
  return _mm_packs_epi32(_mm_srai_epi32(low, kShift), _mm_srai_epi32(high, kShift));
}

// Lanes of `even` and `odd` interleaved: the first kLanes results, then the next kLanes.
void Interleave(Vec even, Vec odd, Vec* first, Vec* second) {
  *first = _mm_unpacklo_epi16(even, odd);
  *second = _mm_unpackhi_epi16(even, odd);
}

// kLanes pixels' channel indices, eight bytes a pixel: blue, green, red and a zero word.
void StorePixelIndices(uint8_t* p, Vec blue, Vec green, Vec red) {
  const Vec blueGreenLow = _mm_unpacklo_epi16(blue, green);
  const Vec blueGreenHigh = _mm_unpackhi_epi16(blue, green);
  const Vec redLow = _mm_unpacklo_epi16(red, Zero());
  const Vec redHigh = _mm_unpackhi_epi16(red, Zero());
  StoreWords(p, _mm_unpacklo_epi32(blueGreenLow, redLow));
  StoreWords(p + 16, _mm_unpackhi_epi32(blueGreenLow, redLow));
  StoreWords(p + 32, _mm_unpacklo_epi32(blueGreenHigh, redHigh));
  StoreWords(p + 48, _mm_unpackhi_epi32(blueGreenHigh, redHigh));
}
// Where StorePixelIndices leaves pixel p (0 .. kLanes - 1), in eight-byte slots.
constexpr int32_t PixelSlot(int32_t p) { return p; }

// The samples around kLanes columns as byte pairs of 16-bit lanes, for the line pass: two
// eight-byte loads and two byte shuffles where widening would take four overlapping loads.
struct SamplePairs {
  Vec before;  // s(x - 1), s(x)
  Vec after;   // s(x + 1), s(x + 2)
};
class SamplePairLoader {
 public:
  SamplePairLoader() : before_(Controls(0)), after_(Controls(2)) {}
  // Columns x from `column` + 1 on: bytes 0..7, then 3..10, so that no byte past the last one
  // needed is read.
  SamplePairs Load(const uint8_t* column) const {
    const Vec bytes =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(column)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + 3)));
    return {Shuffle(bytes, before_), Shuffle(bytes, after_)};
  }
  // Per lane, the first sample of a pair times the low byte of `weights` plus the second times
  // the high byte (signed).
  static Vec MultiplyAdd(Vec pairs, Vec weights) { return _mm_maddubs_epi16(pairs, weights); }

 private:
  // Lane k takes the bytes k + offset and k + offset + 1 after `column`.
  static Vec Controls(int32_t offset) {
    alignas(16) uint8_t bytes[16];
    for (int32_t j = 0; j < 16; ++j) {
      const int32_t source = j / 2 + j % 2 + offset;
      bytes[j] = static_cast<uint8_t>(source < 8 ? source : source + 5);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  }

  Vec before_;
  Vec after_;
};

// Rows packed from the gamma tables.
#include "colour/table_gamma.h"
// The kernels, written on those operations.
#include "colour/fast_kernels_impl.h"

}  // namespace

const KernelSet& Ssse3Kernels() {
  static const KernelSet kSet = {"ssse3", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
