// The fast kernels for processors with AVX2: vectorised line work and a gamma step that gathers
// eight table entries at a time and packs them into the output pixels.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "colour/fast_kernels.h"
#include "colour/kernel_jobs.h"
#include "colour/pixel_output.h"

#pragma GCC push_options
#pragma GCC target("avx2")

namespace lumo::colour {
namespace {

// The gamma table as int32 entries for indices -1 .. 1023, so a clamped value gathers directly.
constexpr int32_t kGatherEntries = kGammaTopIndex + 2;

struct Gamma {
  const int32_t* table;  // entry of index -1
};

class LineStores;
Gamma PrepareGamma(const uint8_t* centre, LineStores* stores);

__m256i Lookup(const Gamma& g, const int32_t* values) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
  const __m256i clamped = _mm256_min_epi32(_mm256_max_epi32(v, _mm256_set1_epi32(-1)),
                                           _mm256_set1_epi32(kGammaTopIndex));
  return _mm256_i32gather_epi32(g.table + 1, clamped, 4);
}

uint8_t LookupOne(const Gamma& g, int32_t value) {
  if (value < -1) value = -1;
  if (value > kGammaTopIndex) value = kGammaTopIndex;
  return static_cast<uint8_t>(g.table[value + 1]);
}

void PackBgr24(const int32_t* blue, const int32_t* green, const int32_t* red, int32_t count,
               uint8_t* row, const Gamma& g) {
  // Per 128-bit lane: the low three bytes of each of the four words, then four unused bytes.
  const __m256i compact = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                           0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i joinLanes = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i b = Lookup(g, blue + i);
    const __m256i gr = Lookup(g, green + i);
    const __m256i r = Lookup(g, red + i);
    const __m256i words =
        _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(gr, 8), _mm256_slli_epi32(r, 16)));
    const __m256i packed =
        _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, compact), joinLanes);
    uint8_t* out = row + 3 * i;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(packed, 1));
  }
  for (; i < count; ++i) {
    StoreBgr24(row + 3 * i, LookupOne(g, blue[i]), LookupOne(g, green[i]), LookupOne(g, red[i]));
  }
}

void PackRgb555(const int32_t* blue, const int32_t* green, const int32_t* red, int32_t count,
                uint8_t* row, const Gamma& g) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i b = _mm256_srli_epi32(Lookup(g, blue + i), 3);
    const __m256i gr = _mm256_srli_epi32(Lookup(g, green + i), 3);
    const __m256i r = _mm256_srli_epi32(Lookup(g, red + i), 3);
    const __m256i words =
        _mm256_or_si256(b, _mm256_or_si256(_mm256_slli_epi32(gr, 5), _mm256_slli_epi32(r, 10)));
    const __m256i narrowed = _mm256_permute4x64_epi64(_mm256_packus_epi32(words, words), 0x08);
    __m128i* out = reinterpret_cast<__m128i*>(row + 2 * i);
    // Bit 15 keeps what the destination held.
    const __m128i kept = _mm_and_si128(_mm_loadu_si128(out), _mm_set1_epi16(-0x8000));
    _mm_storeu_si128(out, _mm_or_si128(kept, _mm256_castsi256_si128(narrowed)));
  }
  for (; i < count; ++i) {
    StoreRgb555(row + 2 * i, LookupOne(g, blue[i]), LookupOne(g, green[i]), LookupOne(g, red[i]));
  }
}

void PackGray(const int32_t* values, int32_t count, uint8_t* row, const Gamma& g) {
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256i v = Lookup(g, values + i);
    const __m128i words =
        _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(words, words));
  }
  for (; i < count; ++i) row[i] = LookupOne(g, values[i]);
}

#include "colour/fast_kernels_impl.h"

Gamma PrepareGamma(const uint8_t* centre, LineStores* stores) {
  int32_t* table = stores->TakeEntries(kGatherEntries);
  for (int32_t i = 0; i < kGatherEntries; ++i) table[i] = centre[i - 1];
  return {table};
}

}  // namespace

const KernelSet& Avx2Kernels() {
  static const KernelSet kSet = {"avx2", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour

#pragma GCC pop_options
