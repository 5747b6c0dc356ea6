/*
 * Plays a USB bus with one port whose device answers from loaded descriptors and a script of input
 * bytes. Each transfer on a plugged port first takes a control byte that decides whether it fails
 * and, for control reads and bulk, whether it comes up short; payload bytes follow from the same
 * script. Load has to come before the first transfer, and the script must outlive the last one, as
 * only a pointer is kept. One mutex guards the state, and listeners are called outside it.
 */
#include "driver/fuzz/scripted_bus.h"

#include <algorithm>
#include <cstring>

#include "hardware/usb_descriptors.h"

namespace lumo::driver::fuzz {
namespace {

using hardware::UsbStatus;
namespace usb = hardware::usb;

constexpr uint8_t kFailure = 0xC0;
constexpr uint8_t kShortAnswer = 0x20;
constexpr uint8_t kShortPart = 0x1F;

// The bytes a transfer of `length` moves: all of them unless its control byte shortens it.
uint32_t Moved(uint8_t control, uint32_t length) {
  // Control 0x30 has the short bit and a part of 16, so a 64-byte transfer moves 64 * 16 / 32 = 32
  // bytes. The part ends at 31, so a shortened transfer never moves everything.
  return (control & kShortAnswer) != 0 ? length * (control & kShortPart) / (kShortPart + 1)
                                       : length;
}

}  // namespace

void ScriptedBus::Load(DeviceAnswers answers, lumo::fuzz::FuzzInput* script) {
  std::lock_guard lock(mutex_);
  answers_ = std::move(answers);
  script_ = script;
}

void ScriptedBus::SetPortListener(PortListener listener) {
  bool plugged;
  {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    plugged = plugged_;
  }
  // A listener set after the camera was plugged still hears of it. The call is made without the
  // lock because a listener that starts a transfer would need the same mutex.
  if (plugged && listener) listener(kPort, true);
}

int ScriptedBus::Plug(const std::string&) {
  PortListener listener;
  {
    std::lock_guard lock(mutex_);
    // The single port is occupied, so no second arrival is announced.
    if (plugged_) return -1;
    plugged_ = true;
    listener = listener_;
  }
  if (listener) listener(kPort, true);
  return kPort;
}

void ScriptedBus::Unplug(int port) {
  PortListener listener;
  {
    std::lock_guard lock(mutex_);
    if (port != kPort || !plugged_) return;
    plugged_ = false;
    listener = listener_;
  }
  if (listener) listener(kPort, false);
}

std::shared_ptr<hardware::UsbDevice> ScriptedBus::Device(int) { return nullptr; }

std::vector<int> ScriptedBus::Ports() {
  std::lock_guard lock(mutex_);
  return plugged_ ? std::vector<int>{kPort} : std::vector<int>{};
}

// The caller holds the mutex. An unplugged port consumes no script byte.
UsbStatus ScriptedBus::NextOutcome(int port, uint8_t* control) {
  if (port != kPort || !plugged_) return UsbStatus::kNoDevice;
  *control = script_->Byte();
  // Both top bits must be set to fail, so 0xC0 to 0xFF do, and the low two bits pick the error:
  // 0xC1 reports kNoDevice.
  if ((*control & kFailure) != kFailure) return UsbStatus::kOk;
  static constexpr UsbStatus kFailures[] = {UsbStatus::kStall, UsbStatus::kNoDevice,
                                            UsbStatus::kNoBandwidth, UsbStatus::kStall};
  return kFailures[*control & 3];
}

UsbStatus ScriptedBus::ControlTransfer(int port, const hardware::UsbSetup& setup, uint8_t* data,
                                       uint32_t* transferred) {
  std::lock_guard lock(mutex_);
  *transferred = 0;
  uint8_t control = 0;
  const UsbStatus status = NextOutcome(port, &control);
  if (status != UsbStatus::kOk) return status;
  // Outgoing data is accepted in full without being looked at.
  if ((setup.requestType & usb::kDirectionIn) == 0) {
    *transferred = setup.length;
    return status;
  }
  const std::vector<uint8_t>* answer = nullptr;
  if ((setup.requestType & usb::kTypeMask) == usb::kTypeStandard &&
      setup.request == usb::kGetDescriptor) {
    const uint8_t type = static_cast<uint8_t>(setup.value >> 8);
    if (type == usb::kDeviceDescriptor) answer = &answers_.deviceDescriptor;
    if (type == usb::kConfigurationDescriptor) answer = &answers_.configurationDescriptor;
  }
  if (answer == nullptr) return UsbStatus::kStall;
  // Limited by both the request and the stored descriptor: a 9-byte request for a 4-byte
  // descriptor gets at most 4 bytes.
  const uint32_t length =
      Moved(control, std::min<uint32_t>(setup.length, static_cast<uint32_t>(answer->size())));
  if (length > 0) std::memcpy(data, answer->data(), length);
  *transferred = length;
  return status;
}

UsbStatus ScriptedBus::IsochronousTransfer(int port, uint8_t, uint8_t* buffer, uint32_t packetSize,
                                           uint32_t packets, uint32_t* lengths) {
  std::lock_guard lock(mutex_);
  // Cleared first so that a failed transfer reports every packet as empty.
  for (uint32_t i = 0; i < packets; ++i) lengths[i] = 0;
  uint8_t control = 0;
  const UsbStatus status = NextOutcome(port, &control);
  if (status != UsbStatus::kOk) return status;
  for (uint32_t i = 0; i < packets; ++i) {
    // One script byte scales each packet: 255 fills it, 0 leaves it empty, and 128 with a 192-byte
    // packet gives 96. Packets keep their fixed offsets in the buffer, however short they are.
    lengths[i] = packetSize * script_->Byte() / 255;
    script_->Fill(buffer + size_t{i} * packetSize, lengths[i]);
  }
  frame_ += packets;
  return status;
}

UsbStatus ScriptedBus::BulkTransfer(int port, uint8_t, uint8_t* buffer, uint32_t length,
                                    uint32_t* transferred) {
  std::lock_guard lock(mutex_);
  *transferred = 0;
  uint8_t control = 0;
  const UsbStatus status = NextOutcome(port, &control);
  if (status != UsbStatus::kOk) return status;
  *transferred = Moved(control, length);
  script_->Fill(buffer, *transferred);
  // A successful bulk transfer counts as one frame, an isochronous one as a frame per packet.
  ++frame_;
  return status;
}

uint64_t ScriptedBus::FrameNumber() {
  std::lock_guard lock(mutex_);
  return frame_;
}

}  // namespace lumo::driver::fuzz
