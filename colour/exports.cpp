// The library's exports: one process-wide context, every failure turned into a 0 result.
#include <memory>
#include <new>

#include "colour/cs_context.h"
#include "colour/lumoclr.h"

namespace {

// Null until InitCS succeeds and again after ReleaseCS; the exports that use the context test it
// first.
std::unique_ptr<lumo::colour::CSContext> gContext;

// Body returns something testable as bool: true gives 1, false or any exception gives 0, so no C++
// exception reaches the caller.
template <typename Body>
int32_t Guarded(Body body) {
  try {
    return body() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace

int32_t InitCS(int32_t cfaType) {
  return Guarded([&] {
    // The old context goes before the new one is built. If the constructor throws, none is left,
    // and the other calls except ReleaseCS return 0 until InitCS succeeds.
    gContext.reset();
    gContext = std::make_unique<lumo::colour::CSContext>(cfaType);
    return true;
  });
}

// Also returns 1 when there is no context, so calling it twice is harmless.
int32_t ReleaseCS() {
  gContext.reset();
  return 1;
}

int32_t SetCSVideoFormat(CSVideoFormat* format) {
  return Guarded([&] { return gContext && format && gContext->SetVideoFormat(format); });
}

int32_t GetCSVideoFormat(CSVideoFormat* format) {
  return Guarded([&] {
    if (!gContext || !format) return false;
    *format = gContext->format();
    return true;
  });
}

int32_t SetCSVideoSource(const CSVideoSource* source) {
  return Guarded([&] {
    if (!gContext || !source) return false;
    // Only an exception makes this step fail; a normal return counts as success.
    gContext->SetVideoSource(*source);
    return true;
  });
}

int32_t GetCSVideoSource(CSVideoSource* source) {
  return Guarded([&] {
    if (!gContext || !source) return false;
    *source = gContext->source();
    return true;
  });
}

int32_t DoCS(void* destination, const void* rawFrame) {
  return Guarded([&] { return gContext && gContext->Process(destination, rawFrame); });
}

int32_t SetCSSpectrumCheck(const SpectrumCheckParams* params) {
  return Guarded([&] { return gContext && params && gContext->SetSpectrumCheck(*params); });
}
