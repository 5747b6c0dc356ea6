// USB chapter 9 values and the descriptor bytes our devices answer with: what the simulated
// cameras build and what the host controller reads back to plan its bandwidth.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "hardware/hardware_api.h"

namespace lumo::hardware::usb {

// bmRequestType
constexpr uint8_t kDirectionIn = 0x80;
constexpr uint8_t kTypeStandard = 0x00;
constexpr uint8_t kTypeVendor = 0x40;
constexpr uint8_t kRecipientDevice = 0x00;
constexpr uint8_t kRecipientInterface = 0x01;
constexpr uint8_t kRecipientEndpoint = 0x02;
constexpr uint8_t kTypeMask = 0x60;
constexpr uint8_t kRecipientMask = 0x1F;

// Standard bRequest codes
constexpr uint8_t kGetStatus = 0x00;
constexpr uint8_t kClearFeature = 0x01;
constexpr uint8_t kGetDescriptor = 0x06;
constexpr uint8_t kGetConfiguration = 0x08;
constexpr uint8_t kSetConfiguration = 0x09;
constexpr uint8_t kGetInterface = 0x0A;
constexpr uint8_t kSetInterface = 0x0B;

constexpr uint16_t kFeatureEndpointHalt = 0;

// Descriptor types
constexpr uint8_t kDeviceDescriptor = 1;
constexpr uint8_t kConfigurationDescriptor = 2;
constexpr uint8_t kStringDescriptor = 3;
constexpr uint8_t kInterfaceDescriptor = 4;
constexpr uint8_t kEndpointDescriptor = 5;

constexpr uint8_t kDeviceDescriptorLength = 18;
constexpr uint8_t kConfigurationDescriptorLength = 9;
constexpr uint8_t kInterfaceDescriptorLength = 9;
constexpr uint8_t kEndpointDescriptorLength = 7;

// Endpoint bmAttributes transfer types
constexpr uint8_t kTransferTypeMask = 0x03;
constexpr uint8_t kIsochronous = 0x01;
constexpr uint8_t kBulk = 0x02;
constexpr uint8_t kInterrupt = 0x03;

// Largest packets a full-speed device may declare.
constexpr uint16_t kFullSpeedIsochronousLimit = 1023;
constexpr uint16_t kFullSpeedBulkLimit = 64;

struct LUMO_HARDWARE_API DeviceIdentity {
  uint16_t idVendor;
  uint16_t idProduct;
  uint16_t bcdDevice;
  uint8_t iManufacturer;
  uint8_t iProduct;
};

struct LUMO_HARDWARE_API EndpointLayout {
  uint8_t address;     // bit 7 set for IN
  uint8_t attributes;  // transfer type in bits 0-1
  uint16_t maxPacketSize;
  uint8_t interval;

  uint8_t TransferType() const { return attributes & kTransferTypeMask; }
};

struct LUMO_HARDWARE_API AlternateSettingLayout {
  uint8_t interfaceNumber;
  uint8_t alternateSetting;
  std::vector<EndpointLayout> endpoints;

  // Payload bytes per 1 ms frame its isochronous endpoints need.
  uint32_t IsochronousBytesPerFrame() const;
  const EndpointLayout* FindEndpoint(uint8_t address) const;
};

struct LUMO_HARDWARE_API ConfigurationLayout {
  uint8_t configurationValue;
  uint8_t maxPowerUnits;  // 2 mA units
  std::vector<AlternateSettingLayout> settings;

  const AlternateSettingLayout* Find(uint8_t interfaceNumber, uint8_t alternateSetting) const;
};

LUMO_HARDWARE_API std::vector<uint8_t> BuildDeviceDescriptor(const DeviceIdentity& identity);
LUMO_HARDWARE_API std::vector<uint8_t> BuildConfigurationDescriptor(
    const ConfigurationLayout& layout);
// String descriptor 0 lists the languages; the others carry UTF-16LE text (ASCII here).
LUMO_HARDWARE_API std::vector<uint8_t> BuildLanguageDescriptor(uint16_t languageId);
LUMO_HARDWARE_API std::vector<uint8_t> BuildStringDescriptor(std::string_view text);

// Reads a whole configuration descriptor set back; nothing for bytes that are not one (a length
// field running past the end, wTotalLength disagreeing, an endpoint outside an interface).
LUMO_HARDWARE_API std::optional<ConfigurationLayout> ParseConfigurationDescriptor(
    const uint8_t* bytes, size_t length);

}  // namespace lumo::hardware::usb
