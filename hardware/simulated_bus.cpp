/*
 * Emulates a USB bus in memory: simulated cameras sit on numbered ports, and transfers are calls
 * into them. Plugging and unplugging hold changeMutex_ from the change to the listener's call, so
 * listeners hear of changes in order; the port list has its own mutex_, taken second and released
 * before the listener runs. A transfer copies the camera's shared pointer under mutex_ and calls
 * the camera without it, so a slow transfer does not block the other ports. Isochronous data flows
 * only once SET_INTERFACE has succeeded and reserved bandwidth. At realtime pace, transfers also
 * claim frames on their pipe and wait for them on the clock; otherwise they run at once.
 */
#include "hardware/simulated_bus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hardware/bus_list.h"

namespace lumo::hardware {
namespace {

constexpr const char* kDefaultDevices = "sim:L1";

// Gives each direction of an endpoint number its own slot from 0 to 31: OUT endpoint 0x02 gets 2,
// IN endpoint 0x81 gets 1 + 16 = 17.
size_t PipeIndex(uint8_t endpoint) {
  return (endpoint & 0x0F) + ((endpoint & usb::kDirectionIn) != 0 ? 16 : 0);
}

bool IsSetInterface(const UsbSetup& setup) {
  return setup.requestType == (usb::kTypeStandard | usb::kRecipientInterface) &&
         setup.request == usb::kSetInterface;
}

bool IsSetConfiguration(const UsbSetup& setup) {
  return setup.requestType == (usb::kTypeStandard | usb::kRecipientDevice) &&
         setup.request == usb::kSetConfiguration;
}

// What the host controller learns at enumeration: the device's configuration descriptor.
usb::ConfigurationLayout ReadLayout(SimulatedCamera& camera) {
  uint8_t header[usb::kConfigurationDescriptorLength] = {};
  uint32_t got = 0;
  // The descriptor type goes in the high byte of wValue; the low byte, the configuration's index,
  // stays 0.
  const uint16_t value = usb::kConfigurationDescriptor << 8;
  const UsbSetup first{usb::kDirectionIn, usb::kGetDescriptor, value, 0, sizeof header};
  if (camera.Control(first, header, &got) != UsbStatus::kOk || got < sizeof header) return {};
  // The total length is little-endian in bytes 2 and 3: 0x20 0x01 gives 0x0120, 288 bytes. It is
  // known only after this first read, hence the second request for the whole.
  const uint16_t total = static_cast<uint16_t>(header[2] | (header[3] << 8));
  std::vector<uint8_t> bytes(total);
  const UsbSetup whole{usb::kDirectionIn, usb::kGetDescriptor, value, 0, total};
  if (camera.Control(whole, bytes.data(), &got) != UsbStatus::kOk) return {};
  return usb::ParseConfigurationDescriptor(bytes.data(), got).value_or(usb::ConfigurationLayout{});
}

}  // namespace

SimulatedBus::SimulatedBus(BusPace pace, std::unique_ptr<FrameClock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SteadyFrameClock>()), pace_(pace) {}

// Callers may still hold a camera through the shared pointer from Device or Camera, so each is
// disconnected here rather than left to look plugged in.
SimulatedBus::~SimulatedBus() {
  std::lock_guard lock(mutex_);
  for (auto& port : ports_) port->camera->Disconnect();
}

std::vector<std::string> SimulatedBus::PlugList(const std::string& list) {
  std::vector<std::string> unknown;
  for (const std::string& item : BusListItems(list)) {
    // Items that do not name a simulated device are skipped silently; only those that do but match
    // no camera variant are returned as unknown.
    if (NamesSimulatedDevice(item) && Plug(item) < 0) unknown.push_back(item);
  }
  return unknown;
}

void SimulatedBus::SetPortListener(PortListener listener) {
  // Held across the replay, so no port can come or go between storing the listener and telling it
  // of the ports already present.
  std::lock_guard change(changeMutex_);
  listener_ = std::move(listener);
  if (listener_) {
    for (const int port : Ports()) listener_(port, true);
  }
}

int SimulatedBus::Plug(const std::string& name) {
  CameraVariant variant{};
  if (!FindCameraVariant(name, &variant)) return -1;
  auto port = std::make_unique<Port>();
  port->name = name;
  port->camera = std::make_shared<SimulatedCamera>(name, variant);
  // Read before any lock is taken and before the port is visible to others; SetInterface later
  // looks up bandwidth needs in this copy.
  port->layout = ReadLayout(*port->camera);

  std::lock_guard change(changeMutex_);
  // Takes the lowest free number: with ports 1 and 3 in use, the new one is 2. Numbers are
  // therefore reused after an unplug.
  int number = 1;
  {
    std::lock_guard lock(mutex_);
    while (FindPort(number) != nullptr) ++number;
    port->number = number;
    ports_.push_back(std::move(port));
    // Keeps Ports() in ascending order even when the new port fills a gap.
    std::sort(ports_.begin(), ports_.end(),
              [](const auto& a, const auto& b) { return a->number < b->number; });
  }
  if (listener_) listener_(number, true);
  return number;
}

void SimulatedBus::Unplug(int port) {
  std::lock_guard change(changeMutex_);
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(ports_.begin(), ports_.end(),
                           [port](const auto& p) { return p->number == port; });
    // An unknown port changes nothing, and the listener is not told.
    if (it == ports_.end()) return;
    // Transfers in flight hold the camera; they end with kNoDevice at their next packet.
    (*it)->camera->Disconnect();
    ports_.erase(it);
  }
  if (listener_) listener_(port, false);
}

bool SimulatedBus::UnplugByName(const std::string& name) {
  int port = -1;
  {
    // Released before Unplug, which locks the same mutex again. Among devices sharing a name, the
    // one with the lowest port number goes.
    std::lock_guard lock(mutex_);
    for (const auto& p : ports_) {
      if (p->name == name) {
        port = p->number;
        break;
      }
    }
  }
  if (port < 0) return false;
  Unplug(port);
  return true;
}

std::shared_ptr<UsbDevice> SimulatedBus::Device(int port) { return Camera(port); }

std::shared_ptr<SimulatedCamera> SimulatedBus::Camera(int port) {
  std::lock_guard lock(mutex_);
  Port* p = FindPort(port);
  return p != nullptr ? p->camera : nullptr;
}

std::vector<int> SimulatedBus::Ports() {
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (const auto& p : ports_) numbers.push_back(p->number);
  return numbers;
}

std::optional<PortIdentity> SimulatedBus::Identify(int port) {
  std::lock_guard lock(mutex_);
  const Port* p = FindPort(port);
  if (p == nullptr) return std::nullopt;
  return PortIdentity{p->name, kLumoVendorId, p->camera->Model().idProduct, p->camera->Revision(),
                      p->camera->Model().product};
}

// Call with mutex_ held; the pointer is good only until it is released, since Unplug destroys the
// port.
SimulatedBus::Port* SimulatedBus::FindPort(int port) {
  for (const auto& p : ports_) {
    if (p->number == port) return p.get();
  }
  return nullptr;
}

uint32_t SimulatedBus::ReservedByOthers(const Port& port) const {
  uint32_t reserved = 0;
  for (const auto& p : ports_) {
    if (p.get() != &port) reserved += p->reservedBandwidth;
  }
  return reserved;
}

UsbStatus SimulatedBus::ControlTransfer(int port, const UsbSetup& setup, uint8_t* data,
                                        uint32_t* transferred) {
  uint32_t ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  if (IsSetInterface(setup)) return SetInterface(port, setup, data, transferred);
  std::shared_ptr<SimulatedCamera> camera = Camera(port);
  if (!camera) return UsbStatus::kNoDevice;
  const UsbStatus status = camera->Control(setup, data, transferred);
  // A new configuration drops the bandwidth held and stops isochronous transfers until the next
  // successful SET_INTERFACE.
  if (status == UsbStatus::kOk && IsSetConfiguration(setup)) {
    std::lock_guard lock(mutex_);
    // The port was unlocked during the request, and its number may now belong to another camera,
    // whose state must stay as it is.
    if (Port* p = FindPort(port); p != nullptr && p->camera == camera) {
      p->reservedBandwidth = 0;
      p->isochronousScheduled = false;
    }
  }
  return status;
}

UsbStatus SimulatedBus::SetInterface(int port, const UsbSetup& setup, uint8_t* data,
                                     uint32_t* transferred) {
  std::shared_ptr<SimulatedCamera> camera;
  uint32_t previous = 0;
  bool wasScheduled = false;
  {
    std::lock_guard lock(mutex_);
    Port* p = FindPort(port);
    if (p == nullptr) return UsbStatus::kNoDevice;
    camera = p->camera;
    // Recorded before the bandwidth check, so refused requests are listed too.
    p->alternateRequests.push_back(static_cast<uint8_t>(setup.value));
    const usb::AlternateSettingLayout* setting =
        p->layout.Find(static_cast<uint8_t>(setup.index), static_cast<uint8_t>(setup.value));
    const uint32_t need = setting != nullptr ? setting->IsochronousBytesPerFrame() : 0;
    const uint32_t others = ReservedByOthers(*p);
    // With 1000 bytes allowed and 600 held by other ports, a setting needing 500 is refused here
    // and the device never sees the request. This port's own reservation is not counted, as the
    // new setting replaces it.
    if (others + need > isochronousBandwidth_) return UsbStatus::kNoBandwidth;
    // Held before the device answers, so that two ports cannot both take the last bytes.
    previous = p->reservedBandwidth;
    wasScheduled = p->isochronousScheduled;
    // The larger of the old and new needs stays held while the device decides, so the old setting
    // can be restored if it refuses.
    p->reservedBandwidth = std::max(previous, need);
  }
  const UsbStatus status = camera->Control(setup, data, transferred);
  std::lock_guard lock(mutex_);
  Port* p = FindPort(port);
  if (p == nullptr || p->camera != camera) return status;
  if (status == UsbStatus::kOk) {
    const usb::AlternateSettingLayout* setting =
        p->layout.Find(static_cast<uint8_t>(setup.index), static_cast<uint8_t>(setup.value));
    p->reservedBandwidth = setting != nullptr ? setting->IsochronousBytesPerFrame() : 0;
    p->isochronousScheduled = true;
  } else {
    p->reservedBandwidth = previous;
    p->isochronousScheduled = wasScheduled;
  }
  return status;
}

// Queues transfers on one pipe back to back. With the pipe taken until frame 108, a claim of 8
// frames at frame 100 starts at 108 and moves the mark to 116; at frame 120 it would start at
// once.
uint64_t SimulatedBus::ClaimFrames(int port, uint8_t endpoint, uint64_t frames) {
  const uint64_t now = clock_->Now();
  std::lock_guard lock(mutex_);
  Port* p = FindPort(port);
  if (p == nullptr) return now;
  uint64_t& free = p->pipeFreeFrame[PipeIndex(endpoint)];
  const uint64_t start = std::max(now, free);
  free = start + frames;
  return start;
}

UsbStatus SimulatedBus::IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                            uint32_t packetSize, uint32_t packets,
                                            uint32_t* lengths) {
  if (packets > 0 && (buffer == nullptr || lengths == nullptr)) return UsbStatus::kStall;
  std::shared_ptr<SimulatedCamera> camera;
  {
    std::lock_guard lock(mutex_);
    Port* p = FindPort(port);
    if (p == nullptr) return UsbStatus::kNoDevice;
    if (!p->isochronousScheduled) return UsbStatus::kNoBandwidth;
    camera = p->camera;
  }
  // Cleared first, so that packets not reached after a failure read as empty.
  std::fill(lengths, lengths + packets, 0u);
  const bool realtime = pace_.load() == BusPace::kRealtime;
  const uint64_t start = realtime ? ClaimFrames(port, endpoint, packets) : 0;
  for (uint32_t i = 0; i < packets; ++i) {
    if (realtime) clock_->WaitUntil(start + i);
    const UsbStatus status = camera->IsochronousIn(
        endpoint, buffer + static_cast<size_t>(i) * packetSize, packetSize, &lengths[i]);
    if (status != UsbStatus::kOk) return status;
  }
  // The last packet takes its full frame too: 8 packets from frame 100 return at 108.
  if (realtime) clock_->WaitUntil(start + packets);
  return UsbStatus::kOk;
}

UsbStatus SimulatedBus::BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                     uint32_t* transferred) {
  uint32_t ignored = 0;
  if (transferred == nullptr) transferred = &ignored;
  *transferred = 0;
  if (length > 0 && buffer == nullptr) return UsbStatus::kStall;
  std::shared_ptr<SimulatedCamera> camera = Camera(port);
  if (!camera) return UsbStatus::kNoDevice;
  if (pace_.load() != BusPace::kRealtime) {
    return camera->BulkIn(endpoint, buffer, length, transferred);
  }
  constexpr uint32_t kPerFrame = kBulkPacketsPerFrame * usb::kFullSpeedBulkLimit;
  // Rounds up to whole frames, at least one even for an empty transfer: kPerFrame + 1 bytes take
  // two. The 64-bit sum cannot overflow.
  const uint64_t frames = std::max<uint64_t>(1, (uint64_t{length} + kPerFrame - 1) / kPerFrame);
  const uint64_t start = ClaimFrames(port, endpoint, frames);
  uint64_t frame = start;
  while (true) {
    clock_->WaitUntil(frame++);
    const uint32_t ask = std::min(kPerFrame, length - *transferred);
    uint32_t got = 0;
    const UsbStatus status = camera->BulkIn(endpoint, buffer + *transferred, ask, &got);
    *transferred += got;
    if (status != UsbStatus::kOk) return status;
    // An answer shorter than asked ends the transfer early, like a short packet on a real bus.
    if (got < ask || *transferred == length) break;
  }
  clock_->WaitUntil(frame);
  return UsbStatus::kOk;
}

void SimulatedBus::SetIsochronousBandwidth(uint32_t bytesPerFrame) {
  std::lock_guard lock(mutex_);
  // Reservations already held stay; the new limit counts from the next SET_INTERFACE.
  isochronousBandwidth_ = bytesPerFrame;
}

BusPace SimulatedBus::Pace() const { return pace_.load(); }

void SimulatedBus::SetPace(BusPace pace) { pace_.store(pace); }

uint64_t SimulatedBus::FrameNumber() { return clock_->Now(); }

std::vector<uint8_t> SimulatedBus::AlternateSettingRequests(int port) {
  std::lock_guard lock(mutex_);
  Port* p = FindPort(port);
  return p != nullptr ? p->alternateRequests : std::vector<uint8_t>{};
}

uint32_t SimulatedBus::ReservedBandwidth() {
  std::lock_guard lock(mutex_);
  uint32_t reserved = 0;
  for (const auto& p : ports_) reserved += p->reservedBandwidth;
  return reserved;
}

std::optional<PortIdentity> UsbBus::Identify(int) { return std::nullopt; }

UsbBus& UsbBus::Instance() {
  // Never destroyed: kernel threads may still use the bus while the process exits.
  static SimulatedBus* const bus = [] {
    const char* pace = std::getenv("LUMO_USB_PACE");
    auto* created =
        new SimulatedBus(pace != nullptr && std::strcmp(pace, "realtime") == 0 ? BusPace::kRealtime
                                                                               : BusPace::kFast);
    const char* devices = std::getenv("LUMO_USB");
    // An empty LUMO_USB counts as unset and gives the default device, so it cannot be used to ask
    // for a bus without devices.
    const std::string list = devices != nullptr && *devices != '\0' ? devices : kDefaultDevices;
    for (const std::string& name : created->PlugList(list)) {
      std::fprintf(stderr, "LUMO_USB: no simulated device is called \"%s\"\n", name.c_str());
    }
    return created;
  }();
  return *bus;
}

}  // namespace lumo::hardware
