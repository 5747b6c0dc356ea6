// The kernel boots in a process on first use: it loads the camera driver, calls its entry and
// lets the PnP manager bring up a device for every camera on the bus.
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/base/device_paths.h"
#include "platform/base/modules.h"
#include "platform/kernel/bus_selection.h"
#include "platform/kernel/device_file.h"
#include "platform/kernel/kernel_test_api.h"
#include "platform/kernel/object_directory.h"
#include "platform/kernel/pnp_manager.h"

namespace lumo::kernel {
namespace {

struct Kernel {
  hardware::UsbBus* bus = nullptr;
  PDRIVER_INITIALIZE entry = nullptr;
  PDRIVER_OBJECT driver = nullptr;
  PnpManager* pnp = nullptr;
  std::once_flag booted;
};

Kernel& TheKernel() {
  static Kernel* kernel = new Kernel;
  return *kernel;
}

// How long the exit waits for the kernel's threads to finish the work they have.
constexpr DWORD kShutdownMilliseconds = 2000;

// The process that booted the kernel; a child forked from it has none of its threads.
pid_t g_bootProcess = 0;

// The kernel's threads end before the process tears down what they might still use.
void ShutDownAtExit() {
  if (getpid() == g_bootProcess) TheKernel().pnp->Shutdown(kShutdownMilliseconds);
}

PDRIVER_INITIALIZE LoadDriverEntry() {
  const std::string path = std::string(base::PlatformLibraryFolder()) + "/lumodrv.sys";
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) return nullptr;
  return reinterpret_cast<PDRIVER_INITIALIZE>(GetProcAddress(module, "DriverEntry"));
}

void Boot(Kernel& kernel) {
  if (kernel.bus == nullptr) kernel.bus = &SelectedBus();
  if (kernel.entry == nullptr) kernel.entry = LoadDriverEntry();
  if (kernel.entry == nullptr) return;
  NTSTATUS status = STATUS_SUCCESS;
  PDRIVER_OBJECT driver = CreateDriverObject(u"\\Driver\\lumodrv", kernel.entry, &status);
  if (!NT_SUCCESS(status)) return;
  kernel.driver = driver;
  kernel.pnp = new PnpManager(*kernel.bus, driver);
  PnpManager* pnp = kernel.pnp;
  kernel.bus->SetPortListener([pnp](int port, bool plugged) { pnp->PortChanged(port, plugged); });
  pnp->WaitIdle(INFINITE);
  g_bootProcess = getpid();
  std::atexit(ShutDownAtExit);
}

Kernel& BootedKernel() {
  Kernel& kernel = TheKernel();
  std::call_once(kernel.booted, [&kernel] { Boot(kernel); });
  return kernel;
}

std::shared_ptr<base::HandleObject> OpenDevicePath(std::string_view path, DWORD, DWORD* error) {
  try {
    if (BootedKernel().pnp == nullptr) {
      *error = ERROR_FILE_NOT_FOUND;
      return nullptr;
    }
    return DeviceFile::Open(path, error);
  } catch (...) {
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
}

// Device names are plain ASCII.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

std::vector<std::pair<std::string, std::string>> ListDosDevices() {
  BootedKernel();
  std::vector<std::pair<std::string, std::string>> names;
  for (const auto& [name, target] : DosDeviceLinks()) {
    names.emplace_back(Narrow(name), Narrow(target));
  }
  return names;
}

__attribute__((constructor)) void InstallDeviceOpener() {
  base::SetDeviceOpener(OpenDevicePath);
  base::SetDosDeviceLister(ListDosDevices);
}

}  // namespace

void UseBusForTesting(hardware::UsbBus* bus) { TheKernel().bus = bus; }
void UseDriverForTesting(PDRIVER_INITIALIZE entry) { TheKernel().entry = entry; }

bool BootKernel() { return BootedKernel().pnp != nullptr; }

hardware::UsbBus& KernelBus() {
  Kernel& kernel = BootedKernel();
  return kernel.bus != nullptr ? *kernel.bus : SelectedBus();
}

PDRIVER_OBJECT LoadedDriver() { return BootedKernel().driver; }

bool WaitForPnpIdle(DWORD milliseconds) {
  PnpManager* pnp = BootedKernel().pnp;
  return pnp == nullptr || pnp->WaitIdle(milliseconds);
}

int PlugCamera(const std::string& name) {
  const int port = KernelBus().Plug(name);
  WaitForPnpIdle();
  return port;
}

void UnplugCamera(int port) {
  KernelBus().Unplug(port);
  WaitForPnpIdle();
}

void UnplugAllCameras() {
  hardware::UsbBus& bus = KernelBus();
  for (int port : bus.Ports()) bus.Unplug(port);
  WaitForPnpIdle();
}

NTSTATUS StopCamera(int port) {
  PnpManager* pnp = BootedKernel().pnp;
  return pnp == nullptr ? STATUS_NO_SUCH_DEVICE : pnp->Stop(port);
}

NTSTATUS StartCamera(int port) {
  PnpManager* pnp = BootedKernel().pnp;
  return pnp == nullptr ? STATUS_NO_SUCH_DEVICE : pnp->Start(port);
}

NTSTATUS SetCameraPower(int port, DEVICE_POWER_STATE state) {
  PnpManager* pnp = BootedKernel().pnp;
  return pnp == nullptr ? STATUS_NO_SUCH_DEVICE : pnp->SetPower(port, state);
}

NTSTATUS LastDeviceStatus() { return LastFileStatus(); }

}  // namespace lumo::kernel
