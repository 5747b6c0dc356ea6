// The simulated USB bus: a host controller with a 1 ms frame clock and the devices plugged into
// its ports. The kernel layer's bus driver speaks to it in USB transactions (setup packets,
// isochronous packets, bulk transfers); what a device answers is its own model.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hardware/hardware_api.h"

namespace lumo::hardware {

struct UsbSetup {
  uint8_t requestType;  // bmRequestType
  uint8_t request;      // bRequest
  uint16_t value;
  uint16_t index;
  uint16_t length;
};

enum class UsbStatus {
  kOk,
  kStall,        // the device refused the request
  kNoDevice,     // unplugged
  kNoBandwidth,  // the host controller cannot schedule the alternate setting
};

// One device on the bus, at the wire level.
class LUMO_HARDWARE_API UsbDevice {
 public:
  virtual ~UsbDevice() = default;
  // Endpoint 0: standard requests (GET_DESCRIPTOR, SET_CONFIGURATION, SET_INTERFACE,
  // CLEAR_FEATURE) and vendor requests. IN data is written to `data` (at most setup.length
  // bytes), OUT data read from it; `*transferred` is the byte count.
  virtual UsbStatus Control(const UsbSetup& setup, uint8_t* data, uint32_t* transferred) = 0;
  // One isochronous IN packet of at most `maxPacket` bytes in the current bus frame.
  virtual UsbStatus IsochronousIn(uint8_t endpoint, uint8_t* data, uint32_t maxPacket,
                                  uint32_t* transferred) = 0;
  // A bulk IN transfer of up to `length` bytes.
  virtual UsbStatus BulkIn(uint8_t endpoint, uint8_t* data, uint32_t length,
                           uint32_t* transferred) = 0;
};

enum class BusPace { kFast, kRealtime };

// What a port holds, as a list of cameras shows it.
struct LUMO_HARDWARE_API PortIdentity {
  std::string
      location;  // "sim:L1" on the simulated bus, "usb:001/004" (bus, address) on the host's
  uint16_t idVendor = 0;
  uint16_t idProduct = 0;
  uint16_t bcdDevice = 0;
  std::string model;
};

// The bus of this process, filled from LUMO_USB at first use ("sim:L1", "sim:S1", "sim:S2",
// "sim:L1r104", "sim:other", comma separated; "none" for an empty bus; default "sim:L1") and
// paced by LUMO_USB_PACE ("realtime" or "fast", the default).
class LUMO_HARDWARE_API UsbBus {
 public:
  static UsbBus& Instance();

  using PortListener = std::function<void(int port, bool plugged)>;
  // Told of every plug and unplug; on installation, of every device already plugged.
  virtual void SetPortListener(PortListener listener) = 0;
  // Plugs a device by its LUMO_USB name; returns its port (numbered from 1, the lowest free one),
  // or -1 for an unknown name.
  virtual int Plug(const std::string& name) = 0;
  virtual void Unplug(int port) = 0;
  // The device model in a port, or null (a real device has none).
  virtual std::shared_ptr<UsbDevice> Device(int port) = 0;
  virtual std::vector<int> Ports() = 0;
  // Nothing for an empty port, or a bus that cannot tell.
  virtual std::optional<PortIdentity> Identify(int port);

  // The kernel's bus driver reaches devices only through these transfers. SET_INTERFACE to an
  // alternate setting whose isochronous packets exceed the free bandwidth gives kNoBandwidth.
  // SET_CONFIGURATION schedules no isochronous pipe: the bus driver follows it with
  // SET_INTERFACE (alternate setting 0 included), which is where bandwidth is granted; until
  // then, and after a refusal, isochronous transfers give kNoBandwidth.
  virtual UsbStatus ControlTransfer(int port, const UsbSetup& setup, uint8_t* data,
                                    uint32_t* transferred) = 0;
  // Isochronous transfer of `packets` packets from one pipe: packet i lands at
  // buffer + i * packetSize and its length in lengths[i] (0 once the device has nothing to
  // send). Realtime pacing delivers one packet per millisecond per pipe, as soon as the pipe's
  // previous transfer is done, and returns when the frame of the last packet is over.
  virtual UsbStatus IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                        uint32_t packetSize, uint32_t packets,
                                        uint32_t* lengths) = 0;
  // Ends at `length` bytes or at the device's first short packet. Realtime pacing moves at most
  // 19 packets of 64 bytes per millisecond, the most a full-speed frame carries.
  virtual UsbStatus BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer, uint32_t length,
                                 uint32_t* transferred) = 0;
  // Bytes per 1 ms frame the host controller schedules for isochronous pipes (1350 unless
  // changed); what configured devices hold counts against it. A test lowers it to make an
  // alternate setting fail.
  virtual void SetIsochronousBandwidth(uint32_t bytesPerFrame) = 0;
  virtual BusPace Pace() const = 0;
  virtual void SetPace(BusPace pace) = 0;
  // The number of the 1 ms bus frame now running.
  virtual uint64_t FrameNumber() = 0;

 protected:
  virtual ~UsbBus() = default;
};

}  // namespace lumo::hardware
