// The output sizes the open camera offers, in the controller's order: each size-table class once.
#pragma once

#include <cstdint>
#include <vector>

#include "integrations/client/controller_binding.h"

namespace lumo::capture {

struct OfferedSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const OfferedSize&) const = default;
};

// Only while the controller is open.
std::vector<OfferedSize> OfferedSizes(const ControllerBinding& controller);

}  // namespace lumo::capture
