// The fast kernels for processors with AVX-512 VBMI and BITALG as well: thirty-two 16-bit lanes,
// and the gamma lookups held in registers (vector_ops_vbmi.h) instead of packed from tables. The
// processors that have these instructions keep their clock and their vector ports for 512-bit
// code far better than the first AVX-512 family, for which the avx512 set stays 256 bits wide.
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
#pragma clang attribute push(                                                             \
    __attribute__((                                                                       \
        target("avx2,bmi2,avx512f,avx512vl,avx512bw,avx512dq,avx512vbmi,avx512bitalg"))), \
    apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target( \
    "avx2,bmi2,avx512f,avx512vl,avx512bw,avx512dq,avx512vbmi,avx512bitalg,prefer-vector-width=256")
#endif

namespace lumo::colour {
namespace {

#include "colour/vector_ops_512.h"
// Gamma lookups in registers.
#include "colour/vector_ops_vbmi.h"
// The line pass's samples in byte pairs.
#include "colour/sample_pairs_vbmi.h"
// The kernels, written on those operations.
#include "colour/fast_kernels_impl.h"

}  // namespace

const KernelSet& Avx512VbmiKernels() {
  static const KernelSet kSet = {"avx512vbmi", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
