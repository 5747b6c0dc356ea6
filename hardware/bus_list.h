// LUMO_USB names what is plugged, comma separated: simulated devices ("sim:L1", "sim:S2r102")
// and "usb", the host's own USB stack; "none" (or nothing) names no device.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hardware/hardware_api.h"

namespace lumo::hardware {

constexpr std::string_view kHostBusItem = "usb";

// The items of a list, blanks around them dropped; empty items and "none" are left out.
LUMO_HARDWARE_API std::vector<std::string> BusListItems(std::string_view list);
// True for "sim:..." in any case.
LUMO_HARDWARE_API bool NamesSimulatedDevice(std::string_view item);
// True for "usb" in any case.
LUMO_HARDWARE_API bool NamesHostBus(std::string_view item);

}  // namespace lumo::hardware
