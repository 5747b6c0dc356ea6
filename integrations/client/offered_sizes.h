// The destination formats the open camera offers, as the Video Format dialog lists them: the
// output size of each row of its size table that a client can choose, each at every depth the
// controller renders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "integrations/client/controller_binding.h"
#include "integrations/client/format_request.h"

namespace lumo::capture {

// Grey, 5-5-5 and 24-bit colour, at every size.
inline constexpr uint16_t kOfferedDepths[] = {8, 16, 24};

// In the order of the size table, each size once and named "WIDTHxHEIGHT"; only while the
// controller is open.
std::vector<PictureSize> OfferedSizes(const ControllerBinding& controller);

// "640x480, 320x240 and 176x144 at 8, 16 or 24 bits".
std::string DescribeOffer(const std::vector<PictureSize>& sizes);

}  // namespace lumo::capture
