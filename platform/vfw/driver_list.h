// The capture drivers 0 to 9. Driver 0 is LUMO95.DRV beside the platform libraries unless
// LUMO_CAPTURE_DRIVERS lists the modules in index order, comma separated (an empty entry leaves
// its index without a driver; a name without a folder is taken from the platform libraries'
// folder), so a test can offer drivers of its own.
#pragma once

#include <string>

namespace lumo::vfw {

constexpr unsigned kCaptureDriverCount = 10;

// The module file of driver `index`; empty when the index has none.
std::string CaptureDriverFile(unsigned index);

}  // namespace lumo::vfw
