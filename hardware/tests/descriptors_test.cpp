/*
 * Checks what the simulated cameras say about themselves over control requests, and the code that
 * builds and parses configuration descriptors. The identity tests run once per model and read
 * descriptors without configuring the camera first. The request tests cover short reads, strings
 * and refusals. The parser tests need no camera: they build bytes, parse them back, and damage a
 * good descriptor in different ways to see it refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hardware/simulated_bus.h"
#include "hardware/tests/camera_harness.h"
#include "hardware/usb_descriptors.h"

namespace lumo::hardware {
namespace {

using test::CameraHarness;

// What a model has to report. The last two fields are the maximum packet sizes of the isochronous
// endpoint in alternate settings 0 and 1.
struct Identity {
  const char* name;
  uint16_t idProduct;
  uint16_t bcdDevice;
  uint16_t isochronous0;
  uint16_t isochronous1;
};

class DeviceIdentityTest : public ::testing::TestWithParam<Identity> {};

TEST_P(DeviceIdentityTest, DeviceDescriptorCarriesProductAndRevision) {
  const Identity& id = GetParam();
  CameraHarness harness(id.name);
  ASSERT_GT(harness.port(), 0);
  uint8_t d[32] = {};
  // The buffer is larger than the 18 bytes of a device descriptor; asking for more than there is
  // must still succeed.
  ASSERT_EQ(harness.Control(usb::kDirectionIn, usb::kGetDescriptor, usb::kDeviceDescriptor << 8, 0,
                            d, sizeof d),
            UsbStatus::kOk);
  EXPECT_EQ(d[0], 18);
  EXPECT_EQ(d[1], usb::kDeviceDescriptor);
  // Two-byte descriptor fields are little-endian: 0x04 at offset 12 and 0x01 at offset 13 make
  // revision 0x104.
  EXPECT_EQ(d[8] | d[9] << 8, kLumoVendorId);
  EXPECT_EQ(d[10] | d[11] << 8, id.idProduct);
  EXPECT_EQ(d[12] | d[13] << 8, id.bcdDevice);
  EXPECT_EQ(d[17], 1) << "one configuration";
}

TEST_P(DeviceIdentityTest, ConfigurationOffersTwoIsochronousSettingsAndABulkOne) {
  const Identity& id = GetParam();
  CameraHarness harness(id.name);
  // The nine-byte header is fetched first because its bytes 2 and 3 give the length of the whole
  // set, which sizes the second request.
  uint8_t header[9] = {};
  ASSERT_EQ(harness.Control(usb::kDirectionIn, usb::kGetDescriptor,
                            usb::kConfigurationDescriptor << 8, 0, header, sizeof header),
            UsbStatus::kOk);
  const uint16_t total = header[2] | header[3] << 8;
  // Asked with room to spare, as the driver does; only wTotalLength comes back.
  std::vector<uint8_t> bytes(total + 16, 0xEE);
  uint32_t got = 0;
  // Goes to the bus directly because the harness's Control does not hand back the number of bytes
  // transferred.
  ASSERT_EQ(harness.bus().ControlTransfer(
                harness.port(),
                {usb::kDirectionIn, usb::kGetDescriptor, usb::kConfigurationDescriptor << 8, 0,
                 static_cast<uint16_t>(bytes.size())},
                bytes.data(), &got),
            UsbStatus::kOk);
  ASSERT_EQ(got, total);
  const auto layout = usb::ParseConfigurationDescriptor(bytes.data(), got);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(header[4], 1) << "one interface";
  ASSERT_EQ(layout->settings.size(), 3u);
  const uint16_t expected[2] = {id.isochronous0, id.isochronous1};
  for (uint8_t alternate = 0; alternate < 2; ++alternate) {
    const usb::AlternateSettingLayout* s = layout->Find(0, alternate);
    ASSERT_NE(s, nullptr);
    // Fatal, since the checks below index the first endpoint.
    ASSERT_EQ(s->endpoints.size(), 1u);
    EXPECT_EQ(s->endpoints[0].address, 0x81);
    EXPECT_EQ(s->endpoints[0].TransferType(), usb::kIsochronous);
    EXPECT_EQ(s->endpoints[0].maxPacketSize, expected[alternate]);
    EXPECT_LE(s->endpoints[0].maxPacketSize, usb::kFullSpeedIsochronousLimit);
  }
  // Setting 2 is the bulk one for every model, with the 64-byte packets that are the full-speed
  // maximum for bulk.
  const usb::AlternateSettingLayout* bulk = layout->Find(0, 2);
  ASSERT_NE(bulk, nullptr);
  ASSERT_EQ(bulk->endpoints.size(), 1u);
  EXPECT_EQ(bulk->endpoints[0].address, 0x82);
  EXPECT_EQ(bulk->endpoints[0].TransferType(), usb::kBulk);
  EXPECT_EQ(bulk->endpoints[0].maxPacketSize, 64);
}

// A suffix such as r104 changes the reported revision but neither the product nor the packet
// sizes. Plain sim:S2 reports 0x101, while plain sim:L1 and sim:S1 report 0x100.
INSTANTIATE_TEST_SUITE_P(Models, DeviceIdentityTest,
                         ::testing::Values(Identity{"sim:L1", 0x13, 0x100, 1023, 640},
                                           Identity{"sim:L1r104", 0x13, 0x104, 1023, 640},
                                           Identity{"sim:S2", 0x13, 0x101, 896, 512},
                                           Identity{"sim:S2r102", 0x13, 0x102, 896, 512},
                                           Identity{"sim:S2r103", 0x13, 0x103, 896, 512},
                                           Identity{"sim:S2r105", 0x13, 0x105, 896, 512},
                                           Identity{"sim:S2r106", 0x13, 0x106, 896, 512},
                                           Identity{"sim:S1", 0x10, 0x100, 768, 384},
                                           Identity{"sim:other", 0x21, 0x100, 1023, 640}));

TEST(DescriptorRequests, ShortRequestGetsTheLeadingBytesOnly) {
  CameraHarness harness("sim:L1");
  uint8_t d[18];
  // The filler shows where writing stopped: after a request for eight bytes, d[8] must still hold
  // 0xEE.
  std::fill(std::begin(d), std::end(d), 0xEE);
  uint32_t got = 0;
  ASSERT_EQ(
      harness.bus().ControlTransfer(
          harness.port(),
          {usb::kDirectionIn, usb::kGetDescriptor, usb::kDeviceDescriptor << 8, 0, 8}, d, &got),
      UsbStatus::kOk);
  EXPECT_EQ(got, 8u);
  EXPECT_EQ(d[8], 0xEE);
}

TEST(DescriptorRequests, ProductStringNamesTheModel) {
  CameraHarness harness("sim:S1");
  uint8_t d[64] = {};
  ASSERT_EQ(harness.Control(usb::kDirectionIn, usb::kGetDescriptor, usb::kStringDescriptor << 8 | 2,
                            0x0409, d, sizeof d),
            UsbStatus::kOk);
  std::string text;
  // String descriptors carry UTF-16LE after a two-byte header, and d[0] is the length of the whole
  // in bytes. Taking every second byte is enough for ASCII: seven characters make 2 + 14 = 16
  // bytes.
  for (int i = 2; i < d[0]; i += 2) text += static_cast<char>(d[i]);
  EXPECT_EQ(text, "LUMO-S1");
}

// A configuration or string index that does not exist has to stall, and so does a valid request
// that has nowhere to put its data.
TEST(DescriptorRequests, UnknownDescriptorStalls) {
  CameraHarness harness("sim:L1");
  uint8_t d[16];
  EXPECT_EQ(harness.Control(usb::kDirectionIn, usb::kGetDescriptor,
                            usb::kConfigurationDescriptor << 8 | 1, 0, d, sizeof d),
            UsbStatus::kStall);
  EXPECT_EQ(harness.Control(usb::kDirectionIn, usb::kGetDescriptor, usb::kStringDescriptor << 8 | 9,
                            0, d, sizeof d),
            UsbStatus::kStall);
  EXPECT_EQ(harness.Control(usb::kDirectionIn, usb::kGetDescriptor, usb::kDeviceDescriptor << 8, 0,
                            nullptr, sizeof d),
            UsbStatus::kStall)
      << "no buffer for the data";
}

// The middle setting has no endpoints and the last has two, so the parser has to attach each
// endpoint to the setting it follows.
TEST(ConfigurationParser, RoundTripsALayout) {
  const usb::ConfigurationLayout layout{
      1,
      50,
      {{0, 0, {{0x81, usb::kIsochronous, 1023, 1}}},
       {0, 1, {}},
       {0, 2, {{0x82, usb::kBulk, 64, 0}, {0x83, usb::kInterrupt, 8, 10}}}}};
  const std::vector<uint8_t> bytes = usb::BuildConfigurationDescriptor(layout);
  const auto parsed = usb::ParseConfigurationDescriptor(bytes.data(), bytes.size());
  ASSERT_TRUE(parsed.has_value());
  ASSERT_EQ(parsed->settings.size(), 3u);
  EXPECT_TRUE(parsed->settings[1].endpoints.empty());
  ASSERT_EQ(parsed->settings[2].endpoints.size(), 2u);
  EXPECT_EQ(parsed->settings[2].endpoints[1].address, 0x83);
  EXPECT_EQ(parsed->settings[2].endpoints[1].interval, 10);
  EXPECT_EQ(parsed->Find(0, 0)->IsochronousBytesPerFrame(), 1023u);
  // Only isochronous endpoints count towards this figure; bulk and interrupt ones add nothing.
  EXPECT_EQ(parsed->Find(0, 2)->IsochronousBytesPerFrame(), 0u);
}

TEST(ConfigurationParser, RefusesBrokenBytes) {
  // Laid out as 9 bytes of configuration, 9 of interface and 7 of endpoint, 25 in all. The offsets
  // 9 and 18 used below rest on this layout.
  const std::vector<uint8_t> good =
      usb::BuildConfigurationDescriptor({1, 50, {{0, 0, {{0x81, usb::kIsochronous, 1023, 1}}}}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // 24 bytes are passed while the header still announces 25.
  cases.push_back({"cut short of wTotalLength", {good.begin(), good.end() - 1}});
  {
    auto b = good;
    b[9] = 200;  // interface descriptor running past the end
    cases.push_back({"descriptor longer than the rest", b});
  }
  {
    auto b = good;
    // A length of zero gives a walk over the descriptors no way to advance, so it has to be
    // refused rather than skipped.
    b[9] = 0;
    cases.push_back({"zero-length descriptor", b});
  }
  {
    auto b = good;
    b[1] = usb::kDeviceDescriptor;
    cases.push_back({"not a configuration", b});
  }
  {
    // The endpoint comes before any interface.
    std::vector<uint8_t> b(good.begin(), good.begin() + 9);
    // The endpoint moves ahead of the interface. The total stays 25 and each descriptor remains
    // whole, so the order alone is at fault.
    b.insert(b.end(), good.begin() + 18, good.end());
    b.insert(b.end(), good.begin() + 9, good.begin() + 18);
    cases.push_back({"endpoint outside an interface", b});
  }
  // The header claims a total of nine bytes but only four are there.
  cases.push_back({"fewer than nine bytes", {9, 2, 9, 0}});
  for (const Case& c : cases) {
    EXPECT_FALSE(usb::ParseConfigurationDescriptor(c.bytes.data(), c.bytes.size()).has_value())
        << c.what;
  }
  // A null pointer is refused even though the length claims there are bytes.
  EXPECT_FALSE(usb::ParseConfigurationDescriptor(nullptr, 100).has_value());
}

}  // namespace
}  // namespace lumo::hardware
