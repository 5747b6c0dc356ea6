// The destination formats the open camera offers: the output size of each row of its size table
// that a client can choose, each at every depth the controller renders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "integrations/client/controller_binding.h"

namespace lumo::capture {

struct OfferedSize {
  int32_t width = 0;
  int32_t height = 0;
  bool operator==(const OfferedSize&) const = default;
};

// Grey, 5-5-5 and 24-bit colour, at every size.
inline constexpr uint16_t kOfferedDepths[] = {8, 16, 24};

// In the order of the size table, each size once; only while the controller is open.
std::vector<OfferedSize> OfferedSizes(const ControllerBinding& controller);

// "640x480, 320x240 and 176x144 at 8, 16 or 24 bits".
std::string DescribeOffer(const std::vector<OfferedSize>& sizes);

}  // namespace lumo::capture
