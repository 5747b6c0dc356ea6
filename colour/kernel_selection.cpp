/*
 * Resolves LUMO_COLOUR_KERNELS by exact, case-sensitive name among the sets this processor runs;
 * an unset, empty or unmatched name gives FastKernels.
 */
#include "colour/kernel_selection.h"

#include <cstdlib>
#include <cstring>

namespace lumo::colour {

const KernelSet& SelectedKernels() {
  const char* wanted = std::getenv("LUMO_COLOUR_KERNELS");
  if (wanted == nullptr || *wanted == '\0') return FastKernels();
  size_t count = 0;
  const KernelSet* const* sets = AvailableKernelSets(&count);
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(sets[i]->name, wanted) == 0) return *sets[i];
  }
  return FastKernels();
}

}  // namespace lumo::colour
