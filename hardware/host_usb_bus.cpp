/*
 * Finds cameras on the host's real USB bus through libusb, gives each a port number and passes
 * transfers to it. One thread runs libusb's events; arrivals and departures come from hotplug
 * callbacks or, failing those, from a polling thread. changeMutex_ keeps changes and their
 * listener calls in one order, while mutex_ guards just the port map and is held briefly. Where
 * both are needed, changeMutex_ is taken first.
 */
#include "hardware/host_usb_bus.h"

#include <chrono>
#include <cstdio>

#include "hardware/host_usb_port.h"

namespace lumo::hardware {
namespace {

constexpr auto kPollPeriod = std::chrono::milliseconds(500);

uint64_t NowMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void TellOpenFailure(libusb_device* device, const CameraId& id, int error) {
  const unsigned bus = libusb_get_bus_number(device);
  const unsigned address = libusb_get_device_address(device);
  if (error == LIBUSB_ERROR_ACCESS) {
    std::fprintf(stderr,
                 "LUMO_USB: no permission to open the %s camera at /dev/bus/usb/%03u/%03u; "
                 "the udev rule 60-lumo-cameras.rules gives it: put it in /etc/udev/rules.d "
                 "unless it is installed under /usr/lib/udev/rules.d, run 'udevadm control "
                 "--reload' and plug the camera in again\n",
                 id.model.c_str(), bus, address);
  } else {
    std::fprintf(stderr, "LUMO_USB: cannot open the %s camera at /dev/bus/usb/%03u/%03u: %s\n",
                 id.model.c_str(), bus, address, libusb_strerror(error));
  }
}

}  // namespace

// On failure returns null and writes the reason to `error`, which must not be null. On success the
// bus owns the context and ends it in its destructor.
std::unique_ptr<HostUsbBus> HostUsbBus::Open(CameraIdTable table, std::string* error, Watch watch) {
  libusb_context* context = nullptr;
  const int result = libusb_init(&context);
  if (result != LIBUSB_SUCCESS) {
    *error = std::string("the host's USB stack cannot be reached: ") + libusb_strerror(result);
    return nullptr;
  }
  std::unique_ptr<HostUsbBus> bus(new HostUsbBus(context, std::move(table)));
  bus->Start(watch);
  return bus;
}

HostUsbBus::HostUsbBus(libusb_context* context, CameraIdTable table)
    : context_(context), table_(std::move(table)), openedAt_(NowMs()) {}

void HostUsbBus::Start(Watch watch) {
  events_ = std::thread([this] { RunEvents(); });
  if (watch == Watch::kHotplug && libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG) != 0) {
    // Every device already plugged arrives before this returns.
    hotplugRegistered_ =
        libusb_hotplug_register_callback(
            context_,
            static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                                              LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
            LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
            LIBUSB_HOTPLUG_MATCH_ANY, OnHotplug, this, &hotplug_) == LIBUSB_SUCCESS;
    // When hotplug is unavailable or registration fails, control falls through to polling.
    if (hotplugRegistered_) return;
  }
  // The first pass runs on the caller's thread, so cameras already plugged in are looked for
  // before Start returns.
  Poll();
  poller_ = std::thread([this] {
    std::unique_lock lock(pollMutex_);
    // The wait ends with true once stopping_ is set and with false after each period, which leads
    // to another pass. The lock is released during Poll so that the destructor can set stopping_
    // without waiting for the pass to finish.
    while (!pollWake_.wait_for(lock, kPollPeriod, [this] { return stopping_.load(); })) {
      lock.unlock();
      Poll();
      lock.lock();
    }
  });
}

HostUsbBus::~HostUsbBus() {
  {
    std::lock_guard lock(pollMutex_);
    // Set under pollMutex_ so that the poller cannot check the flag, miss the notification and
    // then sleep a full period.
    stopping_ = true;
  }
  if (hotplugRegistered_) libusb_hotplug_deregister_callback(context_, hotplug_);
  pollWake_.notify_all();
  if (poller_.joinable()) poller_.join();
  // The event thread may be blocked inside libusb; this makes it return and see stopping_, without
  // which the join could hang.
  libusb_interrupt_event_handler(context_);
  if (events_.joinable()) events_.join();
  {
    std::lock_guard lock(mutex_);
    // Device handles have to be closed before libusb_exit ends their context, so the ports go
    // first.
    ports_.clear();
  }
  libusb_exit(context_);
}

void HostUsbBus::RunEvents() {
  while (!stopping_.load()) libusb_handle_events_completed(context_, nullptr);
}

int LIBUSB_CALL HostUsbBus::OnHotplug(libusb_context*, libusb_device* device,
                                      libusb_hotplug_event event, void* self) {
  auto* bus = static_cast<HostUsbBus*>(self);
  if (event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) {
    bus->Arrived(device);
  } else {
    bus->Left(device);
  }
  // Zero keeps the callback registered; libusb removes it on any other value.
  return 0;
}

// Reached from the hotplug callback and, for each listed device, from every polling pass, so
// devices already held and those not in the id table are passed over quietly.
void HostUsbBus::Arrived(libusb_device* device) {
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return;
  const CameraId* id = table_.Find(descriptor.idVendor, descriptor.idProduct);
  if (id == nullptr) return;
  // Held from the duplicate check to the listener call, so two reports of one device cannot both
  // open it. mutex_ is not held during libusb_open, so transfers on other ports need not wait for
  // it.
  std::lock_guard change(changeMutex_);
  {
    // libusb may tell one arrival twice.
    std::lock_guard lock(mutex_);
    for (const auto& [number, port] : ports_) {
      if (port->device() == device) return;
    }
  }
  libusb_device_handle* handle = nullptr;
  if (const int opened = libusb_open(device, &handle); opened != LIBUSB_SUCCESS) {
    TellOpenFailure(device, *id, opened);
    return;
  }
  auto port = std::make_shared<HostUsbPort>(device, handle, *id);
  // Takes the lowest free number: with ports 1 and 3 in use the newcomer becomes 2. Numbers are
  // reused after a camera leaves.
  int number = 1;
  {
    std::lock_guard lock(mutex_);
    while (ports_.count(number) != 0) ++number;
    ports_[number] = std::move(port);
  }
  if (listener_) listener_(number, true);
}

// A device that never got a port is ignored. Remove locks changeMutex_ again on this thread, which
// calls for a recursive mutex.
void HostUsbBus::Left(libusb_device* device) {
  std::lock_guard change(changeMutex_);
  int number = -1;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [n, port] : ports_) {
      if (port->device() == device) number = n;
    }
  }
  if (number >= 0) Remove(number);
}

void HostUsbBus::Poll() {
  libusb_device** list = nullptr;
  const ssize_t count = libusb_get_device_list(context_, &list);
  // A failed listing says nothing about the devices, so the ports stay as they are until the next
  // pass.
  if (count < 0) return;
  std::vector<int> gone;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [number, port] : ports_) {
      bool present = false;
      for (ssize_t i = 0; i < count; ++i) present = present || list[i] == port->device();
      if (!present) gone.push_back(number);
    }
  }
  // Removal waits until the loop over ports_ is done, since Remove locks mutex_ and erases from
  // the map. Doing it before the arrivals lets a camera replugged between two passes take its old
  // number if that is the lowest free one.
  for (const int number : gone) Remove(number);
  for (ssize_t i = 0; i < count; ++i) Arrived(list[i]);
  // The 1 also drops the list's reference to each device; an open handle keeps its own.
  libusb_free_device_list(list, 1);
}

// An unknown number returns without a word to the listener. The port is moved out of the map so
// that closing it does not happen under mutex_.
void HostUsbBus::Remove(int port) {
  std::lock_guard change(changeMutex_);
  std::shared_ptr<HostUsbPort> removed;
  {
    std::lock_guard lock(mutex_);
    auto it = ports_.find(port);
    if (it == ports_.end()) return;
    removed = std::move(it->second);
    ports_.erase(it);
  }
  // Transfers in progress hold the port; it closes when the last of them ends.
  removed.reset();
  if (listener_) listener_(port, false);
}

// A new listener first hears of the cameras already present. Holding changeMutex_ meanwhile means
// none can come or go between that report and later ones. The listener runs without mutex_, so it
// may call Ports().
void HostUsbBus::SetPortListener(PortListener listener) {
  std::lock_guard change(changeMutex_);
  listener_ = std::move(listener);
  if (listener_) {
    for (const int port : Ports()) listener_(port, true);
  }
}

int HostUsbBus::Plug(const std::string&) { return -1; }

void HostUsbBus::Unplug(int port) { Remove(port); }

std::shared_ptr<UsbDevice> HostUsbBus::Device(int) { return nullptr; }

std::vector<int> HostUsbBus::Ports() {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (const auto& [number, port] : ports_) numbers.push_back(number);
  return numbers;
}

std::optional<PortIdentity> HostUsbBus::Identify(int port) {
  const std::shared_ptr<HostUsbPort> p = PortOf(port);
  if (!p) return std::nullopt;
  return p->Identity();
}

// Returns a shared owner, so a port stays alive through a transfer even if its camera is removed
// meanwhile.
std::shared_ptr<HostUsbPort> HostUsbBus::PortOf(int port) {
  std::lock_guard lock(mutex_);
  auto it = ports_.find(port);
  return it != ports_.end() ? it->second : nullptr;
}

UsbStatus HostUsbBus::ControlTransfer(int port, const UsbSetup& setup, uint8_t* data,
                                      uint32_t* transferred) {
  uint32_t ignored = 0;
  // The count is optional for the caller; it is cleared first so that it is also defined when the
  // port does not exist.
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  const std::shared_ptr<HostUsbPort> p = PortOf(port);
  return p ? p->Control(setup, data, transferred) : UsbStatus::kNoDevice;
}

UsbStatus HostUsbBus::IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                          uint32_t packetSize, uint32_t packets,
                                          uint32_t* lengths) {
  // Checked before the port is looked up, so missing buffers give kStall even on an unknown port;
  // zero packets need no buffers.
  if (packets > 0 && (buffer == nullptr || lengths == nullptr)) return UsbStatus::kStall;
  const std::shared_ptr<HostUsbPort> p = PortOf(port);
  return p ? p->Isochronous(endpoint, buffer, packetSize, packets, lengths) : UsbStatus::kNoDevice;
}

UsbStatus HostUsbBus::BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                   uint32_t* transferred) {
  uint32_t ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  if (length > 0 && buffer == nullptr) return UsbStatus::kStall;
  const std::shared_ptr<HostUsbPort> p = PortOf(port);
  return p ? p->Bulk(endpoint, buffer, length, transferred) : UsbStatus::kNoDevice;
}

void HostUsbBus::SetIsochronousBandwidth(uint32_t) {}

BusPace HostUsbBus::Pace() const { return BusPace::kRealtime; }

void HostUsbBus::SetPace(BusPace) {}

// Milliseconds since the bus was opened, not the host controller's own frame counter.
uint64_t HostUsbBus::FrameNumber() { return NowMs() - openedAt_; }

}  // namespace lumo::hardware
