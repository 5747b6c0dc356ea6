// Which kernels the engines render with: the fast ones, unless LUMO_COLOUR_KERNELS names another
// available set ("reference", or a set's name). Read on every attach, never per frame, so a
// benchmark or test can compare the paths through the library itself.
#pragma once

#include "colour/kernel_jobs.h"

namespace lumo::colour {

const KernelSet& SelectedKernels();

}  // namespace lumo::colour
