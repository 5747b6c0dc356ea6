// The host's own USB stack as a bus: every device whose vendor and product ids the camera id table
// lists is a port, opened through libusb when it arrives. libusb's hotplug events plug and unplug
// ports while the process runs (where the platform has none, the device list is polled). Timing
// is the device's own: a real bus moves one isochronous packet per 1 ms frame.
#pragma once

#include <libusb.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hardware/camera_id_table.h"
#include "hardware/hardware_api.h"
#include "hardware/usb_bus.h"

namespace lumo::hardware {

class HostUsbPort;

class LUMO_HARDWARE_API HostUsbBus final : public UsbBus {
 public:
  enum class Watch {
    kHotplug,  // libusb's hotplug events where it has them, else polling
    kPolling,
  };

  // Null, with the reason in `error`, when libusb cannot start. Devices already plugged are
  // ports when it returns.
  static std::unique_ptr<HostUsbBus> Open(CameraIdTable table, std::string* error,
                                          Watch watch = Watch::kHotplug);
  // With no transfer in progress.
  ~HostUsbBus() override;
  HostUsbBus(const HostUsbBus&) = delete;
  HostUsbBus& operator=(const HostUsbBus&) = delete;

  void SetPortListener(PortListener listener) override;
  // Real devices are plugged by hand: always -1.
  int Plug(const std::string& name) override;
  // Lets the device go (closing it) until it is plugged in again.
  void Unplug(int port) override;
  // Null: a real device has no model here.
  std::shared_ptr<UsbDevice> Device(int port) override;
  std::vector<int> Ports() override;
  std::optional<PortIdentity> Identify(int port) override;
  UsbStatus ControlTransfer(int port, const UsbSetup& setup, uint8_t* data,
                            uint32_t* transferred) override;
  UsbStatus IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t packetSize,
                                uint32_t packets, uint32_t* lengths) override;
  UsbStatus BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                         uint32_t* transferred) override;
  // The host controller schedules its own bandwidth and the device keeps its own pace: setting
  // either changes nothing, and the pace is always real time.
  void SetIsochronousBandwidth(uint32_t bytesPerFrame) override;
  BusPace Pace() const override;
  void SetPace(BusPace pace) override;
  // Milliseconds since the bus opened, the host's 1 ms frames.
  uint64_t FrameNumber() override;

 private:
  HostUsbBus(libusb_context* context, CameraIdTable table);
  void Start(Watch watch);
  static int LIBUSB_CALL OnHotplug(libusb_context* context, libusb_device* device,
                                   libusb_hotplug_event event, void* self);
  void Arrived(libusb_device* device);
  void Left(libusb_device* device);
  void Poll();
  void RunEvents();
  std::shared_ptr<HostUsbPort> PortOf(int port);
  void Remove(int port);

  libusb_context* const context_;
  const CameraIdTable table_;
  const uint64_t openedAt_;

  // Arrivals, departures and telling the listener happen one at a time and in order.
  std::recursive_mutex changeMutex_;
  PortListener listener_;
  std::mutex mutex_;  // the ports
  std::map<int, std::shared_ptr<HostUsbPort>> ports_;

  libusb_hotplug_callback_handle hotplug_ = 0;
  bool hotplugRegistered_ = false;
  std::atomic<bool> stopping_{false};
  std::thread events_;
  std::mutex pollMutex_;
  std::condition_variable pollWake_;
  std::thread poller_;
};

}  // namespace lumo::hardware
