// Chooses the fast kernels once from the processor's features; the reference is the fallback.
#include "colour/fast_kernels.h"
#include "colour/kernel_jobs.h"

namespace lumo::colour {

const KernelSet* const* AvailableKernelSets(size_t* count) {
  static const KernelSet* const kSets[] = {&ReferenceKernels(), &Ssse3Kernels(), &Avx2Kernels(),
                                           &Avx512Kernels(), &Avx512VbmiKernels()};
#if defined(__x86_64__) || defined(__i386__)
  // Each set's processors have the instruction sets of the ones before it, and the last set a
  // processor has is the one measured fastest on it: with its 32 registers the avx512 set is as
  // fast as the avx2 set or faster on every format, and its 256-bit vectors keep the clock of the
  // first AVX-512 family.
  // Chosen by the features alone, never by the model.
  static const size_t kCount = [] {
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("bmi2")) {
      return __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bitalg") ? 5 : 4;
    }
    if (__builtin_cpu_supports("avx2")) return 3;
    return __builtin_cpu_supports("ssse3") ? 2 : 1;
  }();
#else
  static const size_t kCount = 1;
#endif
  *count = kCount;
  return kSets;
}

const KernelSet& FastKernels() {
  size_t count = 0;
  const KernelSet* const* sets = AvailableKernelSets(&count);
  return *sets[count - 1];
}

}  // namespace lumo::colour
