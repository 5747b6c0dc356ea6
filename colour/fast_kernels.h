// The line-oriented kernels, built once per instruction set. Each is only called when the
// processor has that instruction set (see kernel_dispatch.cpp).
#pragma once

#include "colour/kernel_jobs.h"

namespace lumo::colour {

const KernelSet& Ssse3Kernels();
const KernelSet& Avx2Kernels();
const KernelSet& Avx512Kernels();
const KernelSet& Avx512VbmiKernels();

}  // namespace lumo::colour
