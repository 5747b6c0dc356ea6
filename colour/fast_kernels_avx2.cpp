// The fast kernels for processors with AVX2: sixteen 16-bit lanes.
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
#pragma clang attribute push(__attribute__((target("avx2,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,bmi2")
#endif

namespace lumo::colour {
namespace {

#include "colour/vector_ops_256.h"
// Grey rows looked up in registers, colour rows packed from the gamma tables.
#include "colour/shuffle_gamma.h"
// The kernels, written on those operations.
#include "colour/fast_kernels_impl.h"

}  // namespace

const KernelSet& Avx2Kernels() {
  static const KernelSet kSet = {"avx2", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
