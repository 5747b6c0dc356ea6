/*
 * Turns port changes and outside requests into tasks on a queue that one thread drains in order,
 * so the node map needs no lock. A plugged port gets a physical device, the driver's AddDevice and
 * a start request; an unplugged one is marked gone, removed and deleted. Stop, Start and SetPower
 * post a task too but block until its status is back, so calling them on the PnP thread would wait
 * for itself. mutex_ and changed_ cover the queue and its flags and are released while a task
 * runs.
 */
#include "platform/kernel/pnp_manager.h"

#include <chrono>
#include <thread>

#include "platform/kernel/synchronous_request.h"
#include "platform/kernel/usb_bus_driver.h"

namespace lumo::kernel {
namespace {

NTSTATUS SendAndWait(PDEVICE_OBJECT device, UCHAR major, UCHAR minor,
                     const std::function<void(PIO_STACK_LOCATION)>& fill) {
  // The request enters at the top of the stack, so attached devices see it before the physical
  // device, and the top's StackSize decides how many stack locations the IRP gets.
  PDEVICE_OBJECT top = IoGetAttachedDevice(device);
  PIRP irp = IoAllocateIrp(top->StackSize, FALSE);
  if (irp == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  irp->IoStatus.Status = STATUS_NOT_SUPPORTED;  // what a request no driver handles ends with
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->MajorFunction = major;
  next->MinorFunction = minor;
  if (fill) fill(next);
  return CallAndWait(top, irp);
}

}  // namespace

NTSTATUS SendPnpRequest(PDEVICE_OBJECT device, UCHAR minor) {
  return SendAndWait(device, IRP_MJ_PNP, minor, nullptr);
}

NTSTATUS SendPowerRequest(PDEVICE_OBJECT device, DEVICE_POWER_STATE state) {
  return SendAndWait(device, IRP_MJ_POWER, IRP_MN_SET_POWER, [state](PIO_STACK_LOCATION next) {
    next->Parameters.Power.Type = DevicePowerState;
    next->Parameters.Power.State = state;
  });
}

// thread_ is declared last, so the mutex, queue and flags that Run uses are built before the
// thread starts. It must be joined or detached through Shutdown before destruction, or std::thread
// terminates the process.
PnpManager::PnpManager(hardware::UsbBus& bus, PDRIVER_OBJECT driver)
    : bus_(bus), driver_(driver), thread_([this] { Run(); }) {}

void PnpManager::PortChanged(int port, bool plugged) {
  Post([this, port, plugged] { plugged ? Arrive(port) : Depart(port); });
}

bool PnpManager::WaitIdle(DWORD milliseconds) {
  std::unique_lock lock(mutex_);
  // An empty queue alone is not idle: Run takes a task off before running it, and busy_ covers
  // that gap.
  auto idle = [this] { return (tasks_.empty() && !busy_) || finished_; };
  if (milliseconds == INFINITE) {
    changed_.wait(lock, idle);
    return true;
  }
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), idle);
}

NTSTATUS PnpManager::Stop(int port) {
  return Call([this, port] {
    PDEVICE_OBJECT device = AddedDevice(port);
    if (device == nullptr) return STATUS_NO_SUCH_DEVICE;
    // A driver that refuses the query keeps its device running, and the caller gets the refusal.
    const NTSTATUS query = SendPnpRequest(device, IRP_MN_QUERY_STOP_DEVICE);
    if (!NT_SUCCESS(query)) return query;
    return SendPnpRequest(device, IRP_MN_STOP_DEVICE);
  });
}

NTSTATUS PnpManager::Start(int port) {
  return Call([this, port] {
    PDEVICE_OBJECT device = AddedDevice(port);
    return device == nullptr ? STATUS_NO_SUCH_DEVICE : SendPnpRequest(device, IRP_MN_START_DEVICE);
  });
}

NTSTATUS PnpManager::SetPower(int port, DEVICE_POWER_STATE state) {
  return Call([this, port, state] {
    PDEVICE_OBJECT device = AddedDevice(port);
    return device == nullptr ? STATUS_NO_SUCH_DEVICE : SendPowerRequest(device, state);
  });
}

void PnpManager::Shutdown(DWORD milliseconds) {
  // Posted before shuttingDown_ is set, since Post refuses tasks afterwards; it therefore runs
  // behind the work already queued.
  const bool posted = Post([this] {
    for (auto& [port, node] : nodes_) StopPhysicalDeviceTransfers(node.physicalDevice);
  });
  std::unique_lock lock(mutex_);
  shuttingDown_ = true;
  changed_.notify_all();
  if (!posted || !thread_.joinable()) return;
  if (changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [this] { return finished_; })) {
    lock.unlock();
    thread_.join();
  } else {
    // The detached thread goes on using this object, which must then outlive it.
    thread_.detach();
  }
}

bool PnpManager::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (shuttingDown_) return false;
    tasks_.push_back(std::move(task));
  }
  // Run, WaitIdle and Shutdown all wait on changed_, so waking just one waiter could miss the PnP
  // thread.
  changed_.notify_all();
  return true;
}

NTSTATUS PnpManager::Call(std::function<NTSTATUS()> task) {
  struct Outcome {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    NTSTATUS status = STATUS_UNSUCCESSFUL;
  };
  // Shared because the caller may return once finished is set, while the task is still releasing
  // the mutex.
  auto outcome = std::make_shared<Outcome>();
  const bool posted = Post([outcome, task = std::move(task)] {
    const NTSTATUS status = task();
    std::lock_guard lock(outcome->mutex);
    outcome->status = status;
    outcome->finished = true;
    outcome->done.notify_all();
  });
  if (!posted) return STATUS_NO_SUCH_DEVICE;
  std::unique_lock lock(outcome->mutex);
  outcome->done.wait(lock, [&] { return outcome->finished; });
  return outcome->status;
}

void PnpManager::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    // Shutdown ends the loop only when the queue is empty, so tasks accepted earlier still run.
    changed_.wait(lock, [this] { return !tasks_.empty() || shuttingDown_; });
    if (tasks_.empty()) {
      finished_ = true;
      changed_.notify_all();
      return;
    }
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    busy_ = true;
    lock.unlock();
    task();
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

void PnpManager::Arrive(int port) {
  if (nodes_.count(port) != 0) return;
  PDEVICE_OBJECT physicalDevice = CreatePhysicalDevice(bus_, port);
  if (physicalDevice == nullptr) return;
  // The node is stored before the driver is asked, so Depart can delete the physical device even
  // if the driver declines it or its start fails.
  Node& node = nodes_[port] = {physicalDevice, false};
  PDRIVER_ADD_DEVICE addDevice = driver_->DriverExtension->AddDevice;
  if (addDevice == nullptr || !NT_SUCCESS(addDevice(driver_, physicalDevice))) return;
  // A device the driver put on the stack is ours to start; one that fails to start is removed.
  if (IoGetAttachedDevice(physicalDevice) == physicalDevice) return;
  node.added = true;
  if (!NT_SUCCESS(SendPnpRequest(physicalDevice, IRP_MN_START_DEVICE))) {
    SendPnpRequest(physicalDevice, IRP_MN_REMOVE_DEVICE);
    node.added = false;
  }
}

void PnpManager::Depart(int port) {
  auto it = nodes_.find(port);
  if (it == nodes_.end()) return;
  MarkPhysicalDeviceGone(it->second.physicalDevice);
  if (it->second.added) SendPnpRequest(it->second.physicalDevice, IRP_MN_REMOVE_DEVICE);
  DeletePhysicalDevice(it->second.physicalDevice);
  nodes_.erase(it);
}

// Stopping leaves added set, so a stopped stack is still found here and can be started again.
PDEVICE_OBJECT PnpManager::AddedDevice(int port) {
  auto it = nodes_.find(port);
  return it == nodes_.end() || !it->second.added ? nullptr : it->second.physicalDevice;
}

}  // namespace lumo::kernel
