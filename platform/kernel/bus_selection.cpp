#include "platform/kernel/bus_selection.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hardware/bus_list.h"
#include "hardware/host_usb_bus.h"
#include "platform/kernel/combined_bus.h"

namespace lumo::kernel {
namespace {

hardware::UsbBus* Select() {
  const char* variable = std::getenv("LUMO_USB");
  bool host = false;
  for (const std::string& item : hardware::BusListItems(variable != nullptr ? variable : "")) {
    if (hardware::NamesHostBus(item)) {
      host = true;
    } else if (!hardware::NamesSimulatedDevice(item)) {
      std::fprintf(stderr,
                   "LUMO_USB: \"%s\" is neither a simulated device (sim:NAME) nor the host's "
                   "USB stack (usb)\n",
                   item.c_str());
    }
  }
  // The simulated bus reads its own devices from the same list.
  hardware::UsbBus& simulated = hardware::UsbBus::Instance();
  if (!host) return &simulated;
  std::string error;
  // Both live as long as the process: kernel threads may still use them while it exits.
  std::unique_ptr<hardware::HostUsbBus> usb =
      hardware::HostUsbBus::Open(hardware::LoadCameraIdTable(), &error);
  if (!usb) {
    std::fprintf(stderr, "LUMO_USB: %s\n", error.c_str());
    return &simulated;
  }
  return new CombinedBus(simulated, {usb.release()});
}

}  // namespace

hardware::UsbBus& SelectedBus() {
  static hardware::UsbBus* const bus = Select();
  return *bus;
}

}  // namespace lumo::kernel
