/*
 * Keeps a map from its own port numbers to a member bus and that member's port, and forwards each
 * port call through it. Members report plugs and unplugs to MemberChanged, which updates the map
 * and then tells the one listener set from above. changeMutex_ orders the changes and their
 * notifications, while mutex_ guards just the map; where both are needed, changeMutex_ is taken
 * first.
 */
#include "platform/kernel/combined_bus.h"

namespace lumo::kernel {

using hardware::UsbStatus;

CombinedBus::CombinedBus(hardware::UsbBus& simulated, std::vector<hardware::UsbBus*> others)
    : simulated_(simulated), members_(std::move(others)) {
  members_.insert(members_.begin(), &simulated_);
  // The callbacks capture `this`, so the destructor has to clear them before the bus goes away.
  for (hardware::UsbBus* bus : members_) {
    bus->SetPortListener(
        [this, bus](int port, bool plugged) { MemberChanged(bus, port, plugged); });
  }
}

CombinedBus::~CombinedBus() {
  for (hardware::UsbBus* bus : members_) bus->SetPortListener(nullptr);
}

void CombinedBus::MemberChanged(hardware::UsbBus* bus, int memberPort, bool plugged) {
  std::lock_guard change(changeMutex_);
  // Held until the listener returns, so that two changes cannot be reported in the opposite order
  // to their map updates.
  int port = -1;
  {
    // Released before the listener runs, so the listener, or a thread it waits for, can look up
    // ports.
    std::lock_guard lock(mutex_);
    port = PortOf(bus, memberPort);
    if (plugged && port < 0) {
      // With ports 1 and 3 taken, the new one becomes 2; numbering starts at 1.
      port = 1;
      while (ports_.count(port) != 0) ++port;
      ports_[port] = {bus, memberPort};
    } else if (!plugged && port >= 0) {
      ports_.erase(port);
    } else {
      return;  // told twice
    }
  }
  if (listener_) listener_(port, plugged);
}

int CombinedBus::PortOf(hardware::UsbBus* bus, int memberPort) {
  for (const auto& [port, member] : ports_) {
    if (member.bus == bus && member.port == memberPort) return port;
  }
  return -1;
}

bool CombinedBus::Find(int port, MemberPort* member) {
  // The entry is copied out so that no lock is held during a transfer. The port may therefore be
  // unplugged between the lookup and the member's call.
  std::lock_guard lock(mutex_);
  auto it = ports_.find(port);
  if (it == ports_.end()) return false;
  *member = it->second;
  return true;
}

void CombinedBus::SetPortListener(PortListener listener) {
  std::lock_guard change(changeMutex_);
  listener_ = std::move(listener);
  if (listener_) {
    // A new listener first hears of the ports already present. Ports() locks changeMutex_ again on
    // this thread, which is why that mutex is recursive.
    for (const int port : Ports()) listener_(port, true);
  }
}

int CombinedBus::Plug(const std::string& name) {
  // The member tells its new port (and so maps it here) before it returns.
  const int memberPort = simulated_.Plug(name);
  if (memberPort < 0) return -1;
  std::lock_guard lock(mutex_);
  // Gives -1 if the device has already been unplugged again.
  return PortOf(&simulated_, memberPort);
}

void CombinedBus::Unplug(int port) {
  MemberPort member{};
  if (Find(port, &member)) member.bus->Unplug(member.port);
}

std::shared_ptr<hardware::UsbDevice> CombinedBus::Device(int port) {
  MemberPort member{};
  return Find(port, &member) ? member.bus->Device(member.port) : nullptr;
}

std::vector<int> CombinedBus::Ports() {
  // A port shows once the listener has heard of it.
  std::lock_guard change(changeMutex_);
  std::lock_guard lock(mutex_);
  std::vector<int> numbers;
  for (const auto& [port, member] : ports_) numbers.push_back(port);
  return numbers;
}

std::optional<hardware::PortIdentity> CombinedBus::Identify(int port) {
  MemberPort member{};
  return Find(port, &member) ? member.bus->Identify(member.port) : std::nullopt;
}

UsbStatus CombinedBus::ControlTransfer(int port, const hardware::UsbSetup& setup, uint8_t* data,
                                       uint32_t* transferred) {
  MemberPort member{};
  if (!Find(port, &member)) {
    // Callers that read the count without checking the status see zero, not a stale value.
    if (transferred != nullptr) *transferred = 0;
    return UsbStatus::kNoDevice;
  }
  return member.bus->ControlTransfer(member.port, setup, data, transferred);
}

UsbStatus CombinedBus::IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                           uint32_t packetSize, uint32_t packets,
                                           uint32_t* lengths) {
  MemberPort member{};
  if (!Find(port, &member)) return UsbStatus::kNoDevice;
  return member.bus->IsochronousTransfer(member.port, endpoint, buffer, packetSize, packets,
                                         lengths);
}

UsbStatus CombinedBus::BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                    uint32_t* transferred) {
  MemberPort member{};
  if (!Find(port, &member)) {
    if (transferred != nullptr) *transferred = 0;
    return UsbStatus::kNoDevice;
  }
  return member.bus->BulkTransfer(member.port, endpoint, buffer, length, transferred);
}

void CombinedBus::SetIsochronousBandwidth(uint32_t bytesPerFrame) {
  // Bandwidth, pace and frame number concern the simulated bus alone, even when a port belongs to
  // another member.
  simulated_.SetIsochronousBandwidth(bytesPerFrame);
}

hardware::BusPace CombinedBus::Pace() const { return simulated_.Pace(); }

void CombinedBus::SetPace(hardware::BusPace pace) { simulated_.SetPace(pace); }

uint64_t CombinedBus::FrameNumber() { return simulated_.FrameNumber(); }

}  // namespace lumo::kernel
