#include "tests/emulated_camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/kernel/kernel_test_api.h"

namespace lumo::test {
namespace {

using hardware::test::UsbTestbed;

// Only reached when the hotplug event never comes.
constexpr auto kArrivalDeadline = std::chrono::seconds(20);

// The kernel's port count reaches `count` once the hotplug event has come and the PnP manager
// has started (or removed) the device.
bool AwaitKernelPorts(size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kArrivalDeadline;
  while (true) {
    kernel::WaitForPnpIdle();
    if (kernel::KernelBus().Ports().size() == count) {
      // Seen by the listener, so the PnP manager has the change by now.
      kernel::WaitForPnpIdle();
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
}

}  // namespace

UsbTestbed* Bed() {
  std::string whyNot;
  UsbTestbed* bed = UsbTestbed::Get(&whyNot);
  if (bed == nullptr) ADD_FAILURE() << whyNot;
  return bed;
}

EmulatedCamera::EmulatedCamera(const std::string& model) : name_("sim:" + model) {
  // libusb watches the bed's devices only when the bed is there before it starts.
  Bed();
  kernel::BootKernel();
  kernel::UnplugAllCameras();
  Replug();
}

EmulatedCamera::~EmulatedCamera() { Unplug(); }

void EmulatedCamera::Unplug() {
  if (plugged_) Bed()->Unplug(device_);
  plugged_ = false;
  EXPECT_TRUE(AwaitKernelPorts(0));
}

void EmulatedCamera::Replug() {
  device_ = Bed()->Plug(name_);
  plugged_ = device_.port >= 0;
  ASSERT_TRUE(AwaitKernelPorts(1)) << name_ << " never arrived";
}

uint32_t EmulatedCamera::FramesSent() const {
  auto camera = Bed()->bus().Camera(device_.port);
  return camera != nullptr ? camera->FramesCaptured() : 0;
}

}  // namespace lumo::test
