// The fast kernels for processors with AVX-512 (F, VL, BW, DQ): the AVX2 kernels' sixteen lanes,
// built with the 32 vector registers and the instruction encodings AVX-512 adds, which keep more
// of each loop's constants and values out of memory. Vectors stay 256 bits wide: the wider ones
// cost this processor family clock speed and a vector port.
#include <immintrin.h>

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
#pragma clang attribute push( \
    __attribute__((target("avx2,bmi2,avx512f,avx512vl,avx512bw,avx512dq"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi2,avx512f,avx512vl,avx512bw,avx512dq,prefer-vector-width=256")
#endif

namespace lumo::colour {
namespace {

#include "colour/vector_ops_256.h"
// Grey rows looked up in registers, colour rows packed from the gamma tables.
#include "colour/shuffle_gamma.h"
// The kernels, written on those operations.
#include "colour/fast_kernels_impl.h"

}  // namespace

const KernelSet& Avx512Kernels() {
  static const KernelSet kSet = {"avx512", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
