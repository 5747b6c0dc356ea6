/*
 * Answers the ioctls of one emulated USB device node from a device on the simulated bus.
 * umockdev's signal enters through the trampoline into Handle, which takes the mutex, dispatches
 * on the request code and completes the ioctl with 0, or with -1 and an errno. Submit only queues
 * a URB, Discard marks it, and Reap takes it off the queue and has Run move the data over the bus.
 * The private helpers count on Handle's lock and return positive errno values; Reap negates them
 * for a URB's status.
 */
#include "hardware/tests/usbdevfs_responder.h"

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "hardware/usb_descriptors.h"

namespace lumo::hardware::test {
namespace {

// A resolved piece of the client's memory, given back when the ioctl is done with it.
class Resolved {
 public:
  // The offset is where the parent stores the client's pointer, not where the wanted bytes begin:
  // Reap passes offsetof(usbdevfs_urb, buffer) to follow that pointer.
  Resolved(UMockdevIoctlData* parent, size_t offset, size_t length)
      : data_(umockdev_ioctl_data_resolve(parent, offset, length, nullptr)) {}
  ~Resolved() {
    if (data_ != nullptr) g_object_unref(data_);
  }
  // Each object owns one reference; a copy would give the same one back twice.
  Resolved(const Resolved&) = delete;
  Resolved& operator=(const Resolved&) = delete;
  UMockdevIoctlData* get() const { return data_; }
  template <typename T>
  T* As() const {
    // Null marks memory that could not be resolved, which Submit, Reap and Run turn into EFAULT.
    // The length resolved must cover T.
    return data_ != nullptr ? reinterpret_cast<T*>(data_->data) : nullptr;
  }

 private:
  UMockdevIoctlData* data_;
};

int ErrnoOf(UsbStatus status) {
  switch (status) {
    case UsbStatus::kOk:
      return 0;
    case UsbStatus::kStall:
      return EPIPE;
    case UsbStatus::kNoDevice:
      return ENODEV;
    case UsbStatus::kNoBandwidth:
      return ENOSPC;
  }
  // Reached only by a value outside the enumerators, since each of those returns above.
  return EIO;
}

}  // namespace

// Stays outside the unnamed namespace because the header befriends this very name; a struct in
// there would be another type, without access to Handle.
struct IoctlTrampoline {
  static gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
    static_cast<UsbdevfsResponder*>(self)->Handle(client);
    return TRUE;
  }
};

UsbdevfsResponder::UsbdevfsResponder(SimulatedBus& bus, int port)
    : bus_(bus), port_(port), handler_(umockdev_ioctl_base_new()) {
  // The handler keeps a bare pointer to this object, so the destructor has to disconnect the
  // signal.
  g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(IoctlTrampoline::OnIoctl), this);
}

UsbdevfsResponder::~UsbdevfsResponder() {
  // Comes before the unref: someone else may still hold the handler, and a later ioctl would then
  // call into a destroyed object.
  g_signal_handlers_disconnect_by_data(handler_, this);
  g_object_unref(handler_);
}

void UsbdevfsResponder::Disconnect() {
  std::lock_guard lock(mutex_);
  // Queued URBs stay where they are, so that Reap can still hand each one back. Nothing sets the
  // flag to true again.
  connected_ = false;
}

void UsbdevfsResponder::BindKernelDriver(const std::string& name) {
  std::lock_guard lock(mutex_);
  boundDriver_ = name;
}

void UsbdevfsResponder::StallRequest(uint8_t request) {
  std::lock_guard lock(mutex_);
  // Requests add up and are never removed. Run checks them for control URBs only; requests issued
  // through Standard do not consult the list.
  stalledRequests_.push_back(request);
}

void UsbdevfsResponder::LimitPackets(uint32_t bytes) {
  std::lock_guard lock(mutex_);
  packetLimit_ = bytes;
}

std::string UsbdevfsResponder::KernelDriver() {
  std::lock_guard lock(mutex_);
  return boundDriver_;
}

int UsbdevfsResponder::Detaches() {
  std::lock_guard lock(mutex_);
  return detaches_;
}

int UsbdevfsResponder::Reattaches() {
  std::lock_guard lock(mutex_);
  return reattaches_;
}

int UsbdevfsResponder::Claims() {
  std::lock_guard lock(mutex_);
  return claims_;
}

void UsbdevfsResponder::Handle(UMockdevIoctlClient* client) {
  const unsigned long request = umockdev_ioctl_client_get_request(client);
  UMockdevIoctlData* argument = umockdev_ioctl_client_get_arg(client);
  // Held until the ioctl is completed, bus transfer included, so during a realtime isochronous
  // reap the other ioctls and the test's own calls wait.
  std::lock_guard lock(mutex_);
  int error = 0;
  // A URB already submitted still comes back once the device is gone, as the kernel gives it.
  if (!connected_ && request != USBDEVFS_REAPURB && request != USBDEVFS_REAPURBNDELAY) {
    error = ENODEV;
  } else {
    switch (request) {
      case USBDEVFS_GET_CAPABILITIES: {
        // The second flag promises what the check above does: reaping goes on after a disconnect.
        // The first lets libusb send a long bulk transfer as one URB.
        Resolved capabilities(argument, 0, sizeof(uint32_t));
        *capabilities.As<uint32_t>() =
            USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
        break;
      }
      case USBDEVFS_CLAIMINTERFACE:
        if (boundDriver_.empty()) {
          // Counts successful claims over the object's life; a release does not lower it.
          ++claims_;
        } else {
          error = EBUSY;
        }
        break;
      case USBDEVFS_RELEASEINTERFACE:
        break;
      case USBDEVFS_GETDRIVER: {
        Resolved query(argument, 0, sizeof(usbdevfs_getdriver));
        if (boundDriver_.empty()) {
          // libusb reads ENODATA as "no driver bound", not as a failure.
          error = ENODATA;
        } else {
          std::snprintf(query.As<usbdevfs_getdriver>()->driver, USBDEVFS_MAXDRIVERNAME, "%s",
                        boundDriver_.c_str());
        }
        break;
      }
      case USBDEVFS_IOCTL:
        error = KernelDriverRequest(argument);
        break;
      case USBDEVFS_SETCONFIGURATION: {
        Resolved value(argument, 0, sizeof(int));
        // A negative number asks for the unconfigured state: -1 is sent as configuration 0, where
        // a plain cast would send 65535.
        const int configuration = *value.As<int>();
        error = Standard(usb::kTypeStandard | usb::kRecipientDevice, usb::kSetConfiguration,
                         static_cast<uint16_t>(configuration < 0 ? 0 : configuration), 0);
        break;
      }
      case USBDEVFS_SETINTERFACE: {
        Resolved setting(argument, 0, sizeof(usbdevfs_setinterface));
        error = Standard(usb::kTypeStandard | usb::kRecipientInterface, usb::kSetInterface,
                         static_cast<uint16_t>(setting.As<usbdevfs_setinterface>()->altsetting),
                         static_cast<uint16_t>(setting.As<usbdevfs_setinterface>()->interface));
        break;
      }
      case USBDEVFS_CLEAR_HALT: {
        Resolved endpoint(argument, 0, sizeof(unsigned int));
        error =
            Standard(usb::kTypeStandard | usb::kRecipientEndpoint, usb::kClearFeature,
                     usb::kFeatureEndpointHalt, static_cast<uint16_t>(*endpoint.As<unsigned>()));
        break;
      }
      case USBDEVFS_SUBMITURB:
        error = Submit(client, argument);
        break;
      case USBDEVFS_REAPURB:
      // Neither form waits: a URB runs inside Reap, so whatever is queued is ready.
      case USBDEVFS_REAPURBNDELAY:
        error = Reap(client, argument);
        break;
      case USBDEVFS_DISCARDURB:
        // The argument is the URB's address itself, so it is read as a number and no client memory
        // is resolved.
        error = Discard(client, *reinterpret_cast<unsigned long*>(argument->data));
        break;
      default:
        error = ENOTTY;
        break;
    }
  }
  umockdev_ioctl_client_complete(client, error == 0 ? 0 : -1, error);
}

// Unwraps the driver request carried inside USBDEVFS_IOCTL. A disconnect moves the name from
// boundDriver_ to detachedDriver_, which lets a claim succeed instead of giving EBUSY; a connect
// puts it back. A connect with nothing detached succeeds and is not counted.
int UsbdevfsResponder::KernelDriverRequest(UMockdevIoctlData* argument) {
  Resolved request(argument, 0, sizeof(usbdevfs_ioctl));
  const usbdevfs_ioctl* call = request.As<usbdevfs_ioctl>();
  if (call->ifno != 0) return EINVAL;
  if (call->ioctl_code == static_cast<int>(USBDEVFS_DISCONNECT)) {
    if (boundDriver_.empty()) return ENODATA;
    detachedDriver_ = boundDriver_;
    boundDriver_.clear();
    ++detaches_;
    return 0;
  }
  if (call->ioctl_code == static_cast<int>(USBDEVFS_CONNECT)) {
    if (!detachedDriver_.empty()) {
      boundDriver_ = detachedDriver_;
      ++reattaches_;
    }
    return 0;
  }
  return ENOTTY;
}

int UsbdevfsResponder::Standard(uint8_t requestType, uint8_t request, uint16_t value,
                                uint16_t index) {
  // The length is 0, so there is no data stage and the null buffer is never needed.
  const UsbSetup setup{requestType, request, value, index, 0};
  uint32_t transferred = 0;
  return ErrnoOf(bus_.ControlTransfer(port_, setup, nullptr, &transferred));
}

int UsbdevfsResponder::Submit(const UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
  // Only the header now: the packet descriptors and the data are read when the URB runs.
  Resolved header(argument, 0, sizeof(usbdevfs_urb));
  const usbdevfs_urb* urb = header.As<usbdevfs_urb>();
  if (urb == nullptr) return EFAULT;
  if (urb->type != USBDEVFS_URB_TYPE_CONTROL && urb->type != USBDEVFS_URB_TYPE_ISO &&
      urb->type != USBDEVFS_URB_TYPE_BULK) {
    return EINVAL;
  }
  // number_of_packets shares its storage with the stream id of bulk URBs, so it is read for
  // isochronous ones only.
  const int packets = urb->type == USBDEVFS_URB_TYPE_ISO ? urb->number_of_packets : 0;
  submitted_.push_back({client, header.get()->client_addr, urb->type, urb->endpoint, packets, 0});
  return 0;
}

int UsbdevfsResponder::Discard(const UMockdevIoctlClient* client, unsigned long address) {
  for (Urb& urb : submitted_) {
    if (urb.client == client && urb.address == address && urb.status == 0) {
      // The URB stays queued because the client must still reap it. The non-zero status makes a
      // second discard give EINVAL and keeps Reap from running it.
      urb.status = -ENOENT;
      return 0;
    }
  }
  return EINVAL;
}

int UsbdevfsResponder::Reap(const UMockdevIoctlClient* client, UMockdevIoctlData* argument) {
  const auto next = std::find_if(submitted_.begin(), submitted_.end(),
                                 [client](const Urb& urb) { return urb.client == client; });
  // Takes the client's oldest URB and leaves those of other clients alone. EAGAIN means nothing is
  // queued yet; ENODEV ends the reaping once a departed device's queue is empty.
  if (next == submitted_.end()) return connected_ ? EAGAIN : ENODEV;
  // Copied because the erase invalidates the iterator.
  const Urb urb = *next;
  submitted_.erase(next);
  // The reap hands the client its URB's address; resolving through that answer reads the whole
  // block, packet descriptors included.
  Resolved answer(argument, 0, sizeof(void*));
  *answer.As<unsigned long>() = urb.address;
  Resolved block(answer.get(), 0,
                 sizeof(usbdevfs_urb) + size_t(urb.packets) * sizeof(usbdevfs_iso_packet_desc));
  auto* header = block.As<usbdevfs_urb>();
  if (header == nullptr || header->buffer_length < 0) return EFAULT;
  Resolved data(block.get(), offsetof(usbdevfs_urb, buffer), size_t(header->buffer_length));
  // Discarded and disconnected URBs report no bytes, and Run's isochronous branch adds to this
  // value.
  header->actual_length = 0;
  if (urb.status != 0) {
    header->status = urb.status;
  } else if (!connected_) {
    header->status = -ENODEV;
  } else {
    // A failed transfer shows in the URB's status, negative as the kernel writes it, while the
    // reap itself succeeds.
    header->status = -Run(urb, header, data.As<uint8_t>());
  }
  return 0;
}

int UsbdevfsResponder::Run(const Urb& urb, usbdevfs_urb* block, uint8_t* data) {
  const uint32_t length = static_cast<uint32_t>(block->buffer_length);
  if (length > 0 && data == nullptr) return EFAULT;
  if (urb.type == USBDEVFS_URB_TYPE_CONTROL) {
    if (length < 8) return EINVAL;
    // A control buffer opens with the 8-byte setup packet, words low byte first: 80 06 00 01 00 00
    // 12 00 gives value 0x0100 and length 18. The data stage follows at byte 8 and actual_length
    // counts only that.
    const UsbSetup setup{data[0], data[1], static_cast<uint16_t>(data[2] | data[3] << 8),
                         static_cast<uint16_t>(data[4] | data[5] << 8),
                         static_cast<uint16_t>(data[6] | data[7] << 8)};
    if (std::find(stalledRequests_.begin(), stalledRequests_.end(), setup.request) !=
        stalledRequests_.end()) {
      return EPIPE;
    }
    uint32_t transferred = 0;
    const UsbStatus status = bus_.ControlTransfer(port_, setup, data + 8, &transferred);
    block->actual_length = static_cast<int>(transferred);
    return ErrnoOf(status);
  }
  if (urb.type == USBDEVFS_URB_TYPE_BULK) {
    uint32_t transferred = 0;
    const UsbStatus status = bus_.BulkTransfer(port_, urb.endpoint, data, length, &transferred);
    block->actual_length = static_cast<int>(transferred);
    return ErrnoOf(status);
  }
  const auto packets = static_cast<uint32_t>(urb.packets);
  const uint32_t packetSize = packets > 0 ? block->iso_frame_desc[0].length : 0;
  // The first packet's length serves for all of them. The product is taken in size_t so that it
  // cannot wrap at 32 bits: 10 packets of 1023 need 10230 bytes.
  if (packets == 0 || size_t{packets} * packetSize > length) return EINVAL;
  if (scratch_.size() < length) scratch_.resize(length);
  if (lengths_.size() < packets) lengths_.resize(packets);
  const UsbStatus status = bus_.IsochronousTransfer(port_, urb.endpoint, scratch_.data(),
                                                    packetSize, packets, lengths_.data());
  for (uint32_t i = 0; i < packets; ++i) {
    usbdevfs_iso_packet_desc& packet = block->iso_frame_desc[i];
    // lengths_ is reused between URBs, so after a failure its values are not read. With a limit of
    // 100, an 800-byte packet arrives as its first 100 bytes.
    packet.actual_length = status == UsbStatus::kOk ? std::min(lengths_[i], packetLimit_) : 0;
    packet.status = 0;
    std::memcpy(data + size_t{i} * packetSize, scratch_.data() + size_t{i} * packetSize,
                packet.actual_length);
    // A sum of lengths, not the extent of the buffer: packets of 500, 0 and 300 bytes in slots of
    // 1023 give 800, though the last byte lies at offset 2345.
    block->actual_length += static_cast<int>(packet.actual_length);
  }
  return ErrnoOf(status);
}

}  // namespace lumo::hardware::test
