// The fast kernels for every x86-64 processor: vectorised line work (the baseline has SSE2) and
// a scalar gamma step.
#include <cstddef>
#include <cstdint>

#include "colour/fast_kernels.h"
#include "colour/kernel_jobs.h"
#include "colour/pixel_output.h"

namespace lumo::colour {
namespace {

// Turns rows of channel values into 24-bit, 15-bit or gray pixels, one pixel at a time, looking up
// each value through the gamma table. The kernels come from fast_kernels_impl.h, included below
// these helpers and inside the same unnamed namespace, and Sse2Kernels hands them out as one set.
struct Gamma {
  const uint8_t* centre;
};

class LineStores;
// Keeps only the pointer, so the table must outlive the result; the unused second argument lets
// LineStores stay an incomplete type.
Gamma PrepareGamma(const uint8_t* centre, LineStores*) { return {centre}; }

void PackBgr24(const int32_t* blue, const int32_t* green, const int32_t* red, int32_t count,
               uint8_t* row, const Gamma& g) {
  for (int32_t i = 0; i < count; ++i) {
    // Three bytes a pixel: pixel 2 starts at byte 6.
    StoreBgr24(row + 3 * i, GammaAt(g.centre, blue[i]), GammaAt(g.centre, green[i]),
               GammaAt(g.centre, red[i]));
  }
}

void PackRgb555(const int32_t* blue, const int32_t* green, const int32_t* red, int32_t count,
                uint8_t* row, const Gamma& g) {
  for (int32_t i = 0; i < count; ++i) {
    StoreRgb555(row + 2 * i, GammaAt(g.centre, blue[i]), GammaAt(g.centre, green[i]),
                GammaAt(g.centre, red[i]));
  }
}

void PackGray(const int32_t* values, int32_t count, uint8_t* row, const Gamma& g) {
  for (int32_t i = 0; i < count; ++i) row[i] = GammaAt(g.centre, values[i]);
}

#include "colour/fast_kernels_impl.h"

}  // namespace

const KernelSet& Sse2Kernels() {
  // Built once, on the first call, so the returned reference stays valid afterwards.
  static const KernelSet kSet = {"sse2", LumaChroma, Bayer, LumaChromaGray, BayerGray};
  return kSet;
}

}  // namespace lumo::colour
