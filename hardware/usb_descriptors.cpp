/*
 * Turns layout structs into USB descriptor bytes and reads configuration bytes back into a layout.
 * The builders append fields in wire order, and the parser walks the same sequence, attaching each
 * endpoint to the interface descriptor before it. The layout queries then find a setting or an
 * endpoint and add up the isochronous bytes a setting needs per frame. Nothing here keeps state
 * between calls.
 */
#include "hardware/usb_descriptors.h"

namespace lumo::hardware::usb {
namespace {

// Descriptor words go low byte first: 0x0110 becomes 10 01.
void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr uint8_t kVendorSpecificClass = 0xFF;

}  // namespace

// Adds both directions together. A setting with one 1023-byte isochronous and one 64-byte bulk
// endpoint needs 1023; one without isochronous endpoints needs 0.
uint32_t AlternateSettingLayout::IsochronousBytesPerFrame() const {
  uint32_t bytes = 0;
  for (const EndpointLayout& endpoint : endpoints) {
    // Full speed: one transaction per frame, the size in bits 0-10.
    if (endpoint.TransferType() == kIsochronous) bytes += endpoint.maxPacketSize & 0x7FF;
  }
  return bytes;
}

const EndpointLayout* AlternateSettingLayout::FindEndpoint(uint8_t address) const {
  for (const EndpointLayout& endpoint : endpoints) {
    // The whole byte is compared, direction bit included, so 0x81 and 0x01 are different
    // endpoints. The pointer returned is into the vector and lasts only while that is unchanged.
    if (endpoint.address == address) return &endpoint;
  }
  return nullptr;
}

const AlternateSettingLayout* ConfigurationLayout::Find(uint8_t interfaceNumber,
                                                        uint8_t alternateSetting) const {
  for (const AlternateSettingLayout& setting : settings) {
    if (setting.interfaceNumber == interfaceNumber &&
        setting.alternateSetting == alternateSetting) {
      return &setting;
    }
  }
  return nullptr;
}

// The order of the pushes is the wire format, and together they must make exactly the 18 bytes
// announced in the first one.
std::vector<uint8_t> BuildDeviceDescriptor(const DeviceIdentity& identity) {
  std::vector<uint8_t> out;
  out.reserve(kDeviceDescriptorLength);
  out.push_back(kDeviceDescriptorLength);
  out.push_back(kDeviceDescriptor);
  PutWord(out, 0x0110);  // USB 1.1
  out.push_back(kVendorSpecificClass);
  out.push_back(kVendorSpecificClass);
  out.push_back(kVendorSpecificClass);
  out.push_back(8);  // bMaxPacketSize0
  PutWord(out, identity.idVendor);
  PutWord(out, identity.idProduct);
  PutWord(out, identity.bcdDevice);
  out.push_back(identity.iManufacturer);
  out.push_back(identity.iProduct);
  out.push_back(0);  // no serial number
  out.push_back(1);  // bNumConfigurations
  return out;
}

std::vector<uint8_t> BuildConfigurationDescriptor(const ConfigurationLayout& layout) {
  std::vector<uint8_t> out;
  out.push_back(kConfigurationDescriptorLength);
  out.push_back(kConfigurationDescriptor);
  PutWord(out, 0);  // wTotalLength, filled in below
  uint8_t interfaces = 0;
  for (const AlternateSettingLayout& setting : layout.settings) {
    // Counts interfaces as the highest number plus one, so alternate settings 0, 1 and 2 of
    // interface 0 make one interface. This relies on numbering from 0 without gaps.
    if (setting.interfaceNumber + 1 > interfaces) interfaces = setting.interfaceNumber + 1;
  }
  out.push_back(interfaces);
  out.push_back(layout.configurationValue);
  out.push_back(0);     // iConfiguration
  out.push_back(0x80);  // bus powered
  out.push_back(layout.maxPowerUnits);
  for (const AlternateSettingLayout& setting : layout.settings) {
    out.push_back(kInterfaceDescriptorLength);
    out.push_back(kInterfaceDescriptor);
    out.push_back(setting.interfaceNumber);
    out.push_back(setting.alternateSetting);
    out.push_back(static_cast<uint8_t>(setting.endpoints.size()));
    out.push_back(kVendorSpecificClass);
    out.push_back(kVendorSpecificClass);
    out.push_back(kVendorSpecificClass);
    out.push_back(0);  // iInterface
    // Endpoints must directly follow their interface descriptor, as position alone ties them to
    // it.
    for (const EndpointLayout& endpoint : setting.endpoints) {
      out.push_back(kEndpointDescriptorLength);
      out.push_back(kEndpointDescriptor);
      out.push_back(endpoint.address);
      out.push_back(endpoint.attributes);
      PutWord(out, endpoint.maxPacketSize);
      out.push_back(endpoint.interval);
    }
  }
  // The total is known only now. Two settings, one of them with a single endpoint, give 9 + 9 + 9
  // + 7 = 34, written as 22 00 in hex.
  out[2] = static_cast<uint8_t>(out.size() & 0xFF);
  out[3] = static_cast<uint8_t>(out.size() >> 8);
  return out;
}

std::vector<uint8_t> BuildLanguageDescriptor(uint16_t languageId) {
  std::vector<uint8_t> out{4, kStringDescriptor};
  PutWord(out, languageId);
  return out;
}

std::vector<uint8_t> BuildStringDescriptor(std::string_view text) {
  // bLength is one byte: at most 126 characters fit.
  const size_t characters = text.size() < 126 ? text.size() : 126;
  std::vector<uint8_t> out;
  // 126 characters give 254; 127 would give 256, which wraps to 0 in a byte.
  out.push_back(static_cast<uint8_t>(2 + 2 * characters));
  out.push_back(kStringDescriptor);
  // The cast to unsigned keeps a negative char from spreading its sign into the high byte.
  for (size_t i = 0; i < characters; ++i) PutWord(out, static_cast<uint8_t>(text[i]));
  return out;
}

std::optional<ConfigurationLayout> ParseConfigurationDescriptor(const uint8_t* bytes,
                                                                size_t length) {
  if (bytes == nullptr || length < kConfigurationDescriptorLength) return std::nullopt;
  if (bytes[0] < kConfigurationDescriptorLength || bytes[1] != kConfigurationDescriptor) {
    return std::nullopt;
  }
  const size_t total = Word(bytes + 2);
  // The walk is bounded by the descriptor's own total, so bytes after it are ignored, while a
  // total beyond the buffer is refused.
  if (total < bytes[0] || total > length) return std::nullopt;

  ConfigurationLayout layout{bytes[5], bytes[8], {}};
  // Starts after the header's stated length, so a header longer than 9 bytes is stepped over
  // whole.
  size_t offset = bytes[0];
  while (offset < total) {
    const size_t remaining = total - offset;
    const uint8_t* d = bytes + offset;
    // The remaining count is tested before the length byte is read. A length below 2 is refused
    // because 0 would never advance the loop.
    if (remaining < 2 || d[0] < 2 || d[0] > remaining) return std::nullopt;
    if (d[1] == kInterfaceDescriptor) {
      if (d[0] < kInterfaceDescriptorLength) return std::nullopt;
      layout.settings.push_back({d[2], d[3], {}});
    } else if (d[1] == kEndpointDescriptor) {
      // Longer endpoint descriptors are accepted and only their first 7 bytes used.
      if (d[0] < kEndpointDescriptorLength || layout.settings.empty()) return std::nullopt;
      layout.settings.back().endpoints.push_back({d[2], d[3], Word(d + 4), d[6]});
    }
    // Class-specific and other descriptors are skipped by their length.
    offset += d[0];
  }
  // A header with no interfaces after it is valid and gives an empty settings list.
  return layout;
}

}  // namespace lumo::hardware::usb
