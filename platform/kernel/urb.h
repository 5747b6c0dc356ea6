// USB request blocks as the USB driver interface passes them down the device stack with
// IOCTL_INTERNAL_USB_SUBMIT_URB. Handles are 32-bit values, and the configuration descriptor of
// a selection is named by its 32-bit pool value, so the interface entry is 16 + 20 bytes per pipe
// and a selection with one pipe is 60 bytes, as the original platform laid them out.
#pragma once

#include "platform/kernel/mdl.h"
#include "platform/kernel/pool.h"
#include "platform/kernel/usb_descriptors.h"

// Device type 0x22, function 0 and transfer method 3 (METHOD_NEITHER), so the I/O manager copies
// no buffers; in the driver model the address of the request block travels in the stack location's
// first argument.
constexpr ULONG IOCTL_INTERNAL_USB_SUBMIT_URB = 0x00220003;

using USBD_STATUS = LONG;
constexpr USBD_STATUS USBD_STATUS_SUCCESS = 0x00000000;
constexpr USBD_STATUS USBD_STATUS_PENDING = 0x40000000;
// The type is signed and the top bit marks an error, hence the casts: failures such as 0xC0000004
// are negative, while success and pending (0x40000000) are not. A test for a negative value
// therefore does not mistake pending for failure.
constexpr USBD_STATUS USBD_STATUS_STALL_PID = static_cast<USBD_STATUS>(0xC0000004);
constexpr USBD_STATUS USBD_STATUS_DEV_NOT_RESPONDING = static_cast<USBD_STATUS>(0xC0000005);
constexpr USBD_STATUS USBD_STATUS_DEVICE_GONE = static_cast<USBD_STATUS>(0xC0007000);
constexpr USBD_STATUS USBD_STATUS_CANCELED = static_cast<USBD_STATUS>(0xC0010000);
constexpr USBD_STATUS USBD_STATUS_ISOCH_REQUEST_FAILED = static_cast<USBD_STATUS>(0xC0000B00);
constexpr USBD_STATUS USBD_STATUS_INVALID_URB_FUNCTION = static_cast<USBD_STATUS>(0x80000200);
constexpr USBD_STATUS USBD_STATUS_INVALID_PARAMETER = static_cast<USBD_STATUS>(0x80000300);
constexpr USBD_STATUS USBD_STATUS_INVALID_PIPE_HANDLE = static_cast<USBD_STATUS>(0x80000600);
constexpr USBD_STATUS USBD_STATUS_NO_BANDWIDTH = static_cast<USBD_STATUS>(0x80000700);
constexpr USBD_STATUS USBD_STATUS_ERROR_SHORT_TRANSFER = static_cast<USBD_STATUS>(0x80000900);

// The function code in the header tells the receiver which member of the URB union the rest of the
// block holds.
constexpr USHORT URB_FUNCTION_SELECT_CONFIGURATION = 0x0000;
constexpr USHORT URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER = 0x0009;
constexpr USHORT URB_FUNCTION_ISOCH_TRANSFER = 0x000A;
constexpr USHORT URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE = 0x000B;
constexpr USHORT URB_FUNCTION_VENDOR_INTERFACE = 0x0018;
constexpr USHORT URB_FUNCTION_RESET_PIPE = 0x001E;

// Direction is bit 0 and OUT is its absence, so OUT cannot be tested with a mask; test for IN
// instead. The flags combine: a read that accepts less than it asked for passes 0x1 | 0x2 = 0x3.
constexpr ULONG USBD_TRANSFER_DIRECTION_OUT = 0x0;
constexpr ULONG USBD_TRANSFER_DIRECTION_IN = 0x1;
constexpr ULONG USBD_SHORT_TRANSFER_OK = 0x2;
constexpr ULONG USBD_START_ISO_TRANSFER_ASAP = 0x4;

constexpr ULONG USBD_DEFAULT_MAXIMUM_TRANSFER_SIZE = 0x1000;

using USBD_PIPE_HANDLE = ULONG;
using USBD_CONFIGURATION_HANDLE = ULONG;
using USBD_INTERFACE_HANDLE = ULONG;

// The values equal the transfer type in the low two bits of an endpoint descriptor's attributes,
// so 0x02 there is bulk. The fixed 32-bit base keeps the field at four bytes in the pipe entry.
enum USBD_PIPE_TYPE : int32_t {
  UsbdPipeTypeControl = 0,
  UsbdPipeTypeIsochronous = 1,
  UsbdPipeTypeBulk = 2,
  UsbdPipeTypeInterrupt = 3,
};

// One endpoint of a selected interface. Bit 7 of EndpointAddress gives the direction, so 0x81 is
// endpoint 1 IN. PipeHandle is the value that later transfer and pipe requests carry to name this
// endpoint.
struct USBD_PIPE_INFORMATION {
  USHORT MaximumPacketSize;
  UCHAR EndpointAddress;
  UCHAR Interval;
  USBD_PIPE_TYPE PipeType;
  USBD_PIPE_HANDLE PipeHandle;
  ULONG MaximumTransferSize;
  ULONG PipeFlags;
};
// 2 + 1 + 1 + 4 + 4 + 4 + 4 bytes. A pointer-sized handle would change this on a 64-bit host and
// shift each following entry.
static_assert(sizeof(USBD_PIPE_INFORMATION) == 20);
using PUSBD_PIPE_INFORMATION = USBD_PIPE_INFORMATION*;

struct USBD_INTERFACE_INFORMATION {
  USHORT Length;  // 16 + 20 x NumberOfPipes
  UCHAR InterfaceNumber;
  UCHAR AlternateSetting;
  UCHAR Class;
  UCHAR SubClass;
  UCHAR Protocol;
  UCHAR Reserved;
  USBD_INTERFACE_HANDLE InterfaceHandle;
  ULONG NumberOfPipes;
  // Declared with one entry but used with as many as the block was allocated for, so sizeof is
  // right for one pipe only; take sizes from InterfaceInformationLength.
  USBD_PIPE_INFORMATION Pipes[1];  // NumberOfPipes entries
};
static_assert(sizeof(USBD_INTERFACE_INFORMATION) == 36);
static_assert(offsetof(USBD_INTERFACE_INFORMATION, Pipes) == 16);
using PUSBD_INTERFACE_INFORMATION = USBD_INTERFACE_INFORMATION*;

// One pipe gives 16 + 20 = 36 and two give 56. The result is 16 bits wide: up to 3275 pipes fit,
// while 3276 would need 65536 and wrap to 0.
constexpr USHORT InterfaceInformationLength(ULONG pipes) {
  return static_cast<USHORT>(offsetof(USBD_INTERFACE_INFORMATION, Pipes) +
                             pipes * sizeof(USBD_PIPE_INFORMATION));
}

// A pool block in a request block, by its 32-bit pool value.
template <typename T>
struct PoolPointer32 {
  ULONG Value;  // 0: none
  // Stores a name for the block and takes no ownership, so the block must stay allocated while the
  // request is in use. A pointer from outside the pool is stored as kNotPoolAddress, not as 0.
  PoolPointer32& operator=(T* pointer) {
    Value = pointer == nullptr ? 0 : PoolAddressValue(pointer);
    return *this;
  }
  // Null comes back both for no block and for an address that was outside the pool; compare Value
  // with 0 to tell them apart.
  T* get() const { return static_cast<T*>(PoolAddressFromValue(Value)); }
};

// The first member of each request structure, so Function and Length can be read through UrbHeader
// before the kind of request is known.
struct URB_HEADER {
  USHORT Length;  // of the whole request block
  USHORT Function;
  USBD_STATUS Status;
  ULONG UsbdDeviceHandle;
  ULONG UsbdFlags;
};
static_assert(sizeof(URB_HEADER) == 16);

struct URB_SELECT_CONFIGURATION {
  URB_HEADER Hdr;
  // In pool memory; none returns the device to the unconfigured state.
  PoolPointer32<USB_CONFIGURATION_DESCRIPTOR> ConfigurationDescriptor;
  USBD_CONFIGURATION_HANDLE ConfigurationHandle;
  USBD_INTERFACE_INFORMATION Interface;  // one entry after another, up to Hdr.Length
};
// 16 for the header, 4 + 4 for the descriptor value and the handle, and 36 for an interface entry
// with one pipe. The 32-bit pool value is what keeps this the same on a 64-bit host.
static_assert(sizeof(URB_SELECT_CONFIGURATION) == 60);
static_assert(offsetof(URB_SELECT_CONFIGURATION, Interface) == 24);

// This and the other requests with buffer addresses hold real host pointers, so their size follows
// the host and no assertion fixes it.
struct URB_CONTROL_DESCRIPTOR_REQUEST {
  URB_HEADER Hdr;
  ULONG TransferBufferLength;  // in: the buffer's size; out: the bytes received
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;  // used instead of TransferBuffer when set
  UCHAR Index;
  UCHAR DescriptorType;
  USHORT LanguageId;
};

// Request, Value and Index go into the setup packet of a control transfer; the direction comes
// from TransferFlags.
struct URB_CONTROL_VENDOR_OR_CLASS_REQUEST {
  URB_HEADER Hdr;
  ULONG TransferFlags;
  ULONG TransferBufferLength;
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;
  UCHAR RequestTypeReservedBits;
  UCHAR Request;
  USHORT Value;
  USHORT Index;
};

struct URB_PIPE_REQUEST {
  URB_HEADER Hdr;
  USBD_PIPE_HANDLE PipeHandle;
  ULONG Reserved;
};

struct URB_BULK_OR_INTERRUPT_TRANSFER {
  URB_HEADER Hdr;
  USBD_PIPE_HANDLE PipeHandle;
  ULONG TransferFlags;
  ULONG TransferBufferLength;
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;
};

// A short packet leaves a gap before the next one. With offsets 0 and 1024 and a first Length of
// 500, bytes 500 to 1023 hold no received data, so a reader must go packet by packet.
struct USBD_ISO_PACKET_DESCRIPTOR {
  ULONG Offset;  // of the packet in the transfer buffer
  ULONG Length;  // out: bytes received
  USBD_STATUS Status;
};
static_assert(sizeof(USBD_ISO_PACKET_DESCRIPTOR) == 12);

struct URB_ISOCH_TRANSFER {
  URB_HEADER Hdr;
  USBD_PIPE_HANDLE PipeHandle;
  ULONG TransferFlags;
  ULONG TransferBufferLength;
  PVOID TransferBuffer;
  PMDL TransferBufferMDL;
  // Matters only without USBD_START_ISO_TRANSFER_ASAP, which leaves the choice of frame to the bus
  // driver.
  ULONG StartFrame;
  ULONG NumberOfPackets;
  ULONG ErrorCount;
  USBD_ISO_PACKET_DESCRIPTOR IsoPacket[1];  // NumberOfPackets entries
};

// sizeof(URB) has room for one pipe entry or one isochronous packet. Longer requests need a block
// sized by the functions below.
union URB {
  URB_HEADER UrbHeader;
  URB_SELECT_CONFIGURATION UrbSelectConfiguration;
  URB_CONTROL_DESCRIPTOR_REQUEST UrbControlDescriptorRequest;
  URB_CONTROL_VENDOR_OR_CLASS_REQUEST UrbControlVendorClassRequest;
  URB_PIPE_REQUEST UrbPipeRequest;
  URB_BULK_OR_INTERRUPT_TRANSFER UrbBulkOrInterruptTransfer;
  URB_ISOCH_TRANSFER UrbIsochronousTransfer;
};
using PURB = URB*;

// Counts from the offset of IsoPacket, not from sizeof, which already includes one packet: 8
// packets add 96 bytes to the fixed part. Hdr.Length is only 16 bits wide, so the total has to fit
// there as well.
constexpr ULONG GET_ISO_URB_SIZE(ULONG packets) {
  return static_cast<ULONG>(offsetof(URB_ISOCH_TRANSFER, IsoPacket) +
                            packets * sizeof(USBD_ISO_PACKET_DESCRIPTOR));
}

// Bytes a select-configuration request with this interface entry needs.
constexpr USHORT GET_SELECT_CONFIGURATION_REQUEST_SIZE(ULONG pipes) {
  // One pipe gives 24 + 36 = 60 bytes, two give 24 + 56 = 80, and an interface without pipes still
  // needs 40.
  return static_cast<USHORT>(offsetof(URB_SELECT_CONFIGURATION, Interface) +
                             InterfaceInformationLength(pipes));
}

inline void UsbBuildGetDescriptorRequest(PURB urb, UCHAR descriptorType, UCHAR index,
                                         USHORT languageId, PVOID buffer, PMDL mdl,
                                         ULONG bufferLength) {
  URB_CONTROL_DESCRIPTOR_REQUEST& request = urb->UrbControlDescriptorRequest;
  // Clears the status and device handle along with the rest, so a reused block keeps nothing from
  // its last request. Only this member is sure to be cleared, not the whole union.
  request = {};
  request.Hdr.Length = sizeof(URB_CONTROL_DESCRIPTOR_REQUEST);
  request.Hdr.Function = URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE;
  request.TransferBufferLength = bufferLength;
  request.TransferBuffer = buffer;
  // When an MDL is given it takes the place of the plain buffer, so callers pass one of the two
  // and null for the other.
  request.TransferBufferMDL = mdl;
  request.Index = index;
  request.DescriptorType = descriptorType;
  request.LanguageId = languageId;
}

// The caller chooses the function code, which fixes the recipient, and must put the direction into
// transferFlags, because nothing here derives it.
inline void UsbBuildVendorRequest(PURB urb, USHORT function, ULONG transferFlags,
                                  UCHAR reservedBits, UCHAR request, USHORT value, USHORT index,
                                  PVOID buffer, PMDL mdl, ULONG bufferLength) {
  URB_CONTROL_VENDOR_OR_CLASS_REQUEST& vendor = urb->UrbControlVendorClassRequest;
  vendor = {};
  vendor.Hdr.Length = sizeof(URB_CONTROL_VENDOR_OR_CLASS_REQUEST);
  vendor.Hdr.Function = function;
  vendor.TransferFlags = transferFlags;
  vendor.TransferBufferLength = bufferLength;
  vendor.TransferBuffer = buffer;
  vendor.TransferBufferMDL = mdl;
  vendor.RequestTypeReservedBits = reservedBits;
  vendor.Request = request;
  vendor.Value = value;
  vendor.Index = index;
}

inline void UsbBuildInterruptOrBulkTransferRequest(PURB urb, USBD_PIPE_HANDLE pipe, PVOID buffer,
                                                   PMDL mdl, ULONG bufferLength,
                                                   ULONG transferFlags) {
  URB_BULK_OR_INTERRUPT_TRANSFER& transfer = urb->UrbBulkOrInterruptTransfer;
  transfer = {};
  transfer.Hdr.Length = sizeof(URB_BULK_OR_INTERRUPT_TRANSFER);
  transfer.Hdr.Function = URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER;
  transfer.PipeHandle = pipe;
  // For a read, the flags need USBD_TRANSFER_DIRECTION_IN, and USBD_SHORT_TRANSFER_OK if fewer
  // bytes than bufferLength are an acceptable result.
  transfer.TransferFlags = transferFlags;
  transfer.TransferBufferLength = bufferLength;
  transfer.TransferBuffer = buffer;
  transfer.TransferBufferMDL = mdl;
}
