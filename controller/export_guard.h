// No exception leaves an export: a failure inside becomes the export's failure value.
#pragma once

#include <cstdint>

namespace lumo::controller {

template <typename Body>
int32_t Guarded(int32_t failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace lumo::controller
