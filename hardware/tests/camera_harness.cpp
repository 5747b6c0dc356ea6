/*
 * Plugs one simulated camera into a private bus and sends it the control requests that lead from
 * plugged in to a finished frame. Configuration, interface, mode and capture requests go through
 * Control, which builds the setup packet. Open has to succeed before a capture; SetupFor then
 * turns a row into register values, and CaptureFrame sends them and drains the data endpoint. The
 * remembered alternate setting decides whether that drain is bulk or isochronous.
 */
#include "hardware/tests/camera_harness.h"

#include <gtest/gtest.h>

#include "hardware/usb_descriptors.h"

namespace lumo::hardware::test {

// bus_ is declared before port_, so the bus is built by the time Plug is called on it; swapping
// the members would break this.
CameraHarness::CameraHarness(const std::string& name, BusPace pace,
                             std::unique_ptr<FrameClock> clock)
    : bus_(pace, std::move(clock)), port_(bus_.Plug(name)) {}

UsbStatus CameraHarness::Control(uint8_t requestType, uint8_t request, uint16_t value,
                                 uint16_t index, uint8_t* data, uint16_t length) {
  uint32_t transferred = 0;
  // The transferred count is dropped here, so a test that needs it calls the bus directly.
  return bus_.ControlTransfer(port_, {requestType, request, value, index, length}, data,
                              &transferred);
}

UsbStatus CameraHarness::SetConfiguration(uint8_t value) {
  return Control(usb::kTypeStandard | usb::kRecipientDevice, usb::kSetConfiguration, value, 0);
}

UsbStatus CameraHarness::SetInterface(uint8_t alternate) {
  const UsbStatus status =
      Control(usb::kTypeStandard | usb::kRecipientInterface, usb::kSetInterface, alternate, 0);
  // Only an accepted request moves alternate_, which keeps ReadUntilQuiet on the endpoint the
  // camera really has selected.
  if (status == UsbStatus::kOk) alternate_ = alternate;
  return status;
}

UsbStatus CameraHarness::SetMode(uint16_t mode) {
  return Control(usb::kTypeVendor | usb::kRecipientInterface, kCameraModeRequest, mode, 0);
}

void CameraHarness::Open(uint8_t alternate) {
  // A failed ASSERT leaves only this function; the calling test carries on.
  ASSERT_EQ(SetConfiguration(1), UsbStatus::kOk);
  ASSERT_EQ(SetInterface(alternate), UsbStatus::kOk);
  ASSERT_EQ(SetMode(0), UsbStatus::kOk);
}

UsbStatus CameraHarness::Capture(const CaptureSetup& setup) {
  uint8_t bytes[kCaptureSetupLength];
  setup.ToBytes(bytes);
  return Control(usb::kTypeVendor | usb::kRecipientInterface, kCaptureSetupRequest, 0, 0, bytes,
                 kCaptureSetupLength);
}

CaptureSetup CameraHarness::SetupFor(const Row& row, uint16_t shutter, uint16_t gain) const {
  SimulatedCamera& cam = *const_cast<SimulatedBus&>(bus_).Camera(port_);
  const CameraModel& model = cam.Model();
  const RegisterMapping& mapping = row.binned ? model.shutterSetB : model.shutterSetA;
  CaptureSetup setup{mapping.Encode(shutter),
                     static_cast<uint8_t>(model.gain.Encode(gain)),
                     row.startColumn,
                     row.startLine,
                     row.frameWidth,
                     row.frameHeight,
                     {0, 0, 0}};
  if (model.windowForm == WindowForm::kEndCoordinates) {
    // Inclusive end coordinates, the right margin left to the camera.
    setup.endColumnOrWidth =
        static_cast<uint16_t>(row.startColumn + row.frameWidth - 1 - row.rightMargin);
    setup.endLineOrHeight = static_cast<uint16_t>(row.startLine + row.frameHeight - 1);
  }
  return setup;
}

std::vector<uint8_t> CameraHarness::ReadUntilQuiet() {
  std::vector<uint8_t> received;
  std::vector<uint8_t> chunk;
  if (alternate_ == kBulkAlternateSetting) {
    chunk.resize(2048);
    while (true) {
      uint32_t got = 0;
      EXPECT_EQ(bus_.BulkTransfer(port_, kBulkEndpoint, chunk.data(), 2048, &got), UsbStatus::kOk);
      received.insert(received.end(), chunk.begin(), chunk.begin() + got);
      // A short read marks the end. A stream of exactly 4096 bytes therefore takes a third read,
      // which returns nothing.
      if (got < 2048) return received;
    }
  }
  const uint16_t packet = camera().Model().isochronousPacket[alternate_];
  constexpr uint32_t kPackets = 32;
  chunk.resize(packet * kPackets);
  uint32_t lengths[kPackets];
  while (true) {
    EXPECT_EQ(bus_.IsochronousTransfer(port_, kIsochronousEndpoint, chunk.data(), packet, kPackets,
                                       lengths),
              UsbStatus::kOk);
    bool quiet = false;
    for (uint32_t i = 0; i < kPackets; ++i) {
      // Packets lie at fixed offsets whatever their length, so they are copied one by one to leave
      // out the gap after a short one.
      const uint8_t* p = chunk.data() + i * packet;
      received.insert(received.end(), p, p + lengths[i]);
      if (lengths[i] < packet) quiet = true;
    }
    if (quiet) return received;
  }
}

std::vector<uint8_t> CameraHarness::CaptureFrame(const CaptureSetup& setup) {
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(Capture(setup), UsbStatus::kOk);
  return ReadUntilQuiet();
}

}  // namespace lumo::hardware::test
