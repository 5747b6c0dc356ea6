// The Plug and Play manager: adds, starts, stops and removes a device stack for every camera that
// comes and goes on the bus. Every PnP request runs on its own thread, one after another, as
// the system serialises them.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "hardware/usb_bus.h"
#include "platform/kernel/irp.h"

namespace lumo::kernel {

class PnpManager {
 public:
  PnpManager(hardware::UsbBus& bus, PDRIVER_OBJECT driver);
  PnpManager(const PnpManager&) = delete;
  PnpManager& operator=(const PnpManager&) = delete;

  // Told by the bus, from any thread.
  void PortChanged(int port, bool plugged);
  // True once every change told so far has been handled; false when the time runs out first.
  bool WaitIdle(DWORD milliseconds);

  // Requests to the stack of a port, made on the PnP thread; STATUS_NO_SUCH_DEVICE when the
  // port has no started stack.
  NTSTATUS Stop(int port);
  NTSTATUS Start(int port);
  NTSTATUS SetPower(int port, DEVICE_POWER_STATE state);

  // At process exit: ends the bus threads, then its own, once the work already posted is done.
  // A thread still busy after `milliseconds` (a request waiting on one that never completes) is
  // left to the exit. Later changes and requests are not handled.
  void Shutdown(DWORD milliseconds);

 private:
  struct Node {
    PDEVICE_OBJECT physicalDevice;
    bool added;
  };

  // False once shut down.
  bool Post(std::function<void()> task);
  NTSTATUS Call(std::function<NTSTATUS()> task);
  void Run();
  void Arrive(int port);
  void Depart(int port);
  PDEVICE_OBJECT AddedDevice(int port);

  hardware::UsbBus& bus_;
  PDRIVER_OBJECT driver_;
  std::map<int, Node> nodes_;  // PnP thread only

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false;
  bool shuttingDown_ = false;  // no more tasks are taken
  bool finished_ = false;      // the thread has left its loop
  std::thread thread_;
};

// Sends a PnP or power request to the top of the stack that holds `device` and waits for it.
NTSTATUS SendPnpRequest(PDEVICE_OBJECT device, UCHAR minor);
NTSTATUS SendPowerRequest(PDEVICE_OBJECT device, DEVICE_POWER_STATE state);

}  // namespace lumo::kernel
