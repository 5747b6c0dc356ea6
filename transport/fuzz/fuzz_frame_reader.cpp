// Frame acquisition against a driver channel that answers whatever the input says: any packet
// size, failed and short reads, any frame geometry and any bytes where the key byte sits. The
// transport must read only into the caller's frame (the image, rounded up to whole packets, and
// the status area behind it), answer 1 exactly when every read of the frame succeeded, and
// report and reset the key byte it actually received.
//
// Input: a choice byte (bits 0-1 the camera, bit 2 the reader thread, bit 3 the timing line,
// bits 4-5 the captures less one), the packet size (u16) and whole-frame flag (u8) the driver
// reports, six int32 format columns (start column, start line, width, height, right margin,
// size flags), then per capture shutter and gain (int32 each); the rest is the channel's script.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/cs_video_format.h"
#include "common/device_profile.h"
#include "platform/base/registry.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/fuzz_scratch.h"
#include "transport/fuzz/scripted_channel.h"
#include "transport/tests/built_in_strings.h"
#include "transport/transport.h"
#include "transport/usb_settings.h"

namespace {

using lumo::fuzz::FuzzInput;
using lumo::transport::fuzz::ChannelAnswers;
using lumo::transport::fuzz::ScriptedChannel;

// Larger frames add nothing but time.
constexpr int64_t kMaxImageBytes = int64_t{1} << 18;

// The channel that opens, and where its profile puts the key byte behind the image.
struct Camera {
  const char* path;
  int32_t statusOffset;
};
constexpr Camera kCameras[] = {
    {"LUMODRV0\\Channel1", 0},  // LUMO-S1
    {"LUMODRV0\\Channel3", 2},  // LUMO-S2
    {"LUMODRV0\\Channel2", 3},  // LUMO-L1, fake QVGA
    {"MIREL0\\Channel0", lumo::transport::kNoStatusByte},
};

int32_t Request(lumo::transport::Transport& transport, int32_t request, int32_t value = 0) {
  transport.SystemInformation(request, &value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::ScratchFolder();
  // Key resets are what the key byte leads to.
  HKEY usb = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &usb, nullptr);
  const DWORD keyEnabled = 0;
  RegSetValueExA(usb, lumo::transport::kKeyDisable.name, 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&keyEnabled), sizeof keyEnabled);
  RegCloseKey(usb);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  const Camera& camera = kCameras[choice & 3];
  ChannelAnswers answers{camera.path, in.Next<uint16_t>(), in.Byte()};
  CSVideoFormat format{};
  format.SensorLeft = in.Next<int32_t>();
  format.SensorTop = in.Next<int32_t>();
  format.FrameWidth = in.Next<int32_t>();
  format.FrameHeight = in.Next<int32_t>();
  format.RightMargin = in.Next<int32_t>();
  format.SizeFlags = in.Next<int32_t>();
  const int captures = 1 + ((choice >> 4) & 3);

  ScriptedChannel& channel = ScriptedChannel::Instance();
  channel.Begin(answers, &in);
  {
    lumo::transport::Transport transport(lumo::transport::test::BuiltInString);
    Request(transport, lumo::transport::kSetMultiThreadPermission, (choice >> 2) & 1);
    DeviceProfile record{};
    if (transport.Open(&record) == 1) {
      if ((choice & 8) != 0) Request(transport, lumo::transport::kSetTimingDisplay, 1);
      const bool inCaller = Request(transport, lumo::transport::kGetMultiThreadMode) == 0;
      const int64_t image = int64_t{format.FrameWidth} * format.FrameHeight;
      const bool drawable = format.FrameWidth > 0 && format.FrameHeight > 0;
      if (!drawable || image <= kMaxImageBytes) {
        const auto c = static_cast<uint32_t>(drawable ? image : 0);
        const lumo::transport::ChannelPackets packets{answers.packetSize, answers.wholeFrame != 0};
        // Exactly the room the transport may touch: the image rounded up to whole packets, and
        // the status area behind the image.
        const size_t room = std::max<uint64_t>(packets.ReadLength(c),
                                               uint64_t{c} + lumo::transport::kStatusAreaSize);
        std::vector<uint8_t> frame(room, 0xEE);
        channel.ExpectReadsWithin(inCaller ? frame.data() : nullptr, frame.size());
        for (int i = 0; i < captures; ++i) {
          const int32_t shutter = in.Next<int32_t>();
          const int32_t gain = in.Next<int32_t>();
          const int failedBefore = channel.FailedReads();
          const int readsBefore = channel.Reads();
          const int resetsBefore = channel.KeyResets();
          const int32_t result = transport.GetFrame(frame.data(), &format, shutter, gain);
          if (!drawable) {
            if (result != 0 || channel.Reads() != readsBefore) std::abort();
            continue;
          }
          if (!inCaller) continue;
          const bool readsFailed = channel.FailedReads() != failedBefore;
          if (result != (readsFailed ? 0 : 1)) std::abort();
          if (result == 0) continue;
          const int resets = channel.KeyResets() - resetsBefore;
          if (camera.statusOffset == lumo::transport::kNoStatusByte) {
            if (resets != 0) std::abort();
            continue;
          }
          const uint8_t key = frame[c + static_cast<uint32_t>(camera.statusOffset)];
          if (static_cast<uint8_t>(Request(transport, lumo::transport::kGetKeyByte)) != key ||
              resets != (key != 0 ? 1 : 0)) {
            std::abort();
          }
        }
      }
    }
    transport.Close();
  }
  channel.End();
  return 0;
}
