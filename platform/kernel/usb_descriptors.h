// USB descriptors and standard requests, laid out as the USB standard publishes them.
#pragma once

#include "platform/kernel/kernel_types.h"

// These values appear in a descriptor's second byte, where DescriptorWalk compares them, and in
// the high byte of a get-descriptor request's value.
constexpr UCHAR USB_DEVICE_DESCRIPTOR_TYPE = 1;
constexpr UCHAR USB_CONFIGURATION_DESCRIPTOR_TYPE = 2;
constexpr UCHAR USB_STRING_DESCRIPTOR_TYPE = 3;
constexpr UCHAR USB_INTERFACE_DESCRIPTOR_TYPE = 4;
constexpr UCHAR USB_ENDPOINT_DESCRIPTOR_TYPE = 5;

// bmRequestType
constexpr UCHAR USB_DIR_IN = 0x80;
// One type and one recipient are combined with the direction bit by OR. The zero constants add no
// bits and only make the choice visible.
constexpr UCHAR USB_TYPE_STANDARD = 0x00;
constexpr UCHAR USB_TYPE_CLASS = 0x20;
constexpr UCHAR USB_TYPE_VENDOR = 0x40;
constexpr UCHAR USB_RECIPIENT_DEVICE = 0x00;
constexpr UCHAR USB_RECIPIENT_INTERFACE = 0x01;
constexpr UCHAR USB_RECIPIENT_ENDPOINT = 0x02;

// bRequest of the standard requests
constexpr UCHAR USB_REQUEST_CLEAR_FEATURE = 0x01;
constexpr UCHAR USB_REQUEST_GET_DESCRIPTOR = 0x06;
constexpr UCHAR USB_REQUEST_SET_CONFIGURATION = 0x09;
constexpr UCHAR USB_REQUEST_SET_INTERFACE = 0x0B;
// Sent as the value of a clear-feature request, with the endpoint address as its index.
constexpr USHORT USB_FEATURE_ENDPOINT_STALL = 0x0000;

// bmAttributes of an endpoint
constexpr UCHAR USB_ENDPOINT_TYPE_MASK = 0x03;
// These are the values left after applying the mask. The bus driver casts them straight to
// USBD_PIPE_TYPE, so both must use the same numbering.
constexpr UCHAR USB_ENDPOINT_TYPE_CONTROL = 0x00;
constexpr UCHAR USB_ENDPOINT_TYPE_ISOCHRONOUS = 0x01;
constexpr UCHAR USB_ENDPOINT_TYPE_BULK = 0x02;
constexpr UCHAR USB_ENDPOINT_TYPE_INTERRUPT = 0x03;

struct __attribute__((packed)) USB_DEVICE_DESCRIPTOR {
  UCHAR bLength;
  UCHAR bDescriptorType;
  USHORT bcdUSB;
  UCHAR bDeviceClass;
  UCHAR bDeviceSubClass;
  UCHAR bDeviceProtocol;
  UCHAR bMaxPacketSize0;
  USHORT idVendor;
  USHORT idProduct;
  USHORT bcdDevice;
  UCHAR iManufacturer;
  UCHAR iProduct;
  UCHAR iSerialNumber;
  UCHAR bNumConfigurations;
};
static_assert(sizeof(USB_DEVICE_DESCRIPTOR) == 18);
static_assert(offsetof(USB_DEVICE_DESCRIPTOR, idProduct) == 10);
static_assert(offsetof(USB_DEVICE_DESCRIPTOR, bcdDevice) == 12);
using PUSB_DEVICE_DESCRIPTOR = USB_DEVICE_DESCRIPTOR*;

// wTotalLength counts this descriptor and all that follow it, and it bounds DescriptorWalk. One
// interface with one endpoint gives 9 + 9 + 7 = 25.
struct __attribute__((packed)) USB_CONFIGURATION_DESCRIPTOR {
  UCHAR bLength;
  UCHAR bDescriptorType;
  USHORT wTotalLength;
  UCHAR bNumInterfaces;
  UCHAR bConfigurationValue;
  UCHAR iConfiguration;
  UCHAR bmAttributes;
  UCHAR MaxPower;
};
static_assert(sizeof(USB_CONFIGURATION_DESCRIPTOR) == 9);
using PUSB_CONFIGURATION_DESCRIPTOR = USB_CONFIGURATION_DESCRIPTOR*;

struct __attribute__((packed)) USB_INTERFACE_DESCRIPTOR {
  UCHAR bLength;
  UCHAR bDescriptorType;
  UCHAR bInterfaceNumber;
  UCHAR bAlternateSetting;
  UCHAR bNumEndpoints;
  UCHAR bInterfaceClass;
  UCHAR bInterfaceSubClass;
  UCHAR bInterfaceProtocol;
  UCHAR iInterface;
};
static_assert(sizeof(USB_INTERFACE_DESCRIPTOR) == 9);
using PUSB_INTERFACE_DESCRIPTOR = USB_INTERFACE_DESCRIPTOR*;

// Unpacked, this struct would be padded to 8 bytes, and DescriptorWalk would then reject the
// standard 7-byte endpoint descriptor as too short.
struct __attribute__((packed)) USB_ENDPOINT_DESCRIPTOR {
  UCHAR bLength;
  UCHAR bDescriptorType;
  UCHAR bEndpointAddress;
  UCHAR bmAttributes;
  USHORT wMaxPacketSize;
  UCHAR bInterval;
};
static_assert(sizeof(USB_ENDPOINT_DESCRIPTOR) == 7);
using PUSB_ENDPOINT_DESCRIPTOR = USB_ENDPOINT_DESCRIPTOR*;
