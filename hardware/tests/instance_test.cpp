// The process's bus, filled from LUMO_USB and LUMO_USB_PACE as CTest sets them for this program.
#include <gtest/gtest.h>

#include "hardware/simulated_bus.h"

namespace lumo::hardware {
namespace {

TEST(ProcessBus, IsFilledFromTheEnvironmentOnce) {
  UsbBus& bus = UsbBus::Instance();
  EXPECT_EQ(&bus, &UsbBus::Instance());
  EXPECT_EQ(bus.Pace(), BusPace::kRealtime);
  ASSERT_EQ(bus.Ports(), (std::vector<int>{1, 2})) << "the unknown name is left out";
  auto& simulated = static_cast<SimulatedBus&>(bus);
  EXPECT_EQ(simulated.Camera(1)->Model().idProduct, 0x10);
  EXPECT_EQ(simulated.Camera(2)->Revision(), 0x104);
}

}  // namespace
}  // namespace lumo::hardware
