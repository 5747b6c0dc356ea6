// Frame acquisition against a driver channel that answers whatever the input says: any packet
// size, failed and short reads, any frame geometry and any bytes where the key byte sits, and
// profiles whose mode line, as a language library may bring it, puts the key byte anywhere. The
// transport must read only into the caller's frame (the image, rounded up to whole packets, and
// the status area behind it), answer 1 exactly when every read of the frame succeeded, and
// report and reset the key byte it actually received.
//
// Input: a choice byte (bits 0-1 the camera, bit 2 the reader thread, bit 3 the timing line,
// bits 4-5 the captures less one, bit 6 a mode line of the input's), the packet size (u16) and
// whole-frame flag (u8) the driver reports, with bit 6 the mode line's key byte position
// (int32), six int32 format columns (start column, start line, width, height, right margin,
// size flags), then per capture shutter and gain (int32 each); the rest is the channel's script.
#include <algorithm>
#include <cstdint>
#include <cstdio>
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
#include "transport/transport_strings.h"
#include "transport/usb_settings.h"

namespace {

using lumo::fuzz::FuzzInput;
using lumo::transport::Transport;
using lumo::transport::fuzz::ChannelAnswers;
using lumo::transport::fuzz::ScriptedChannel;

// Larger frames add nothing but time.
constexpr int64_t kMaxImageBytes = int64_t{1} << 18;
constexpr uint8_t kOwnModeLine = 0x40;

// The channel that opens, and where its built-in profile puts the key byte behind the image.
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

// The built-in strings, with every profile's mode line replaced while `g_ownModeLine` holds.
bool g_ownModeLine = false;
int32_t g_modeLineOffset = 0;

int ProfileStrings(uint32_t id, char* buffer, int size) {
  const bool modeLine =
      id >= lumo::transport::ProfileStringId(0, 0) && id % 100 == lumo::transport::kModeLine;
  if (!g_ownModeLine || !modeLine || size <= 0) {
    return lumo::transport::test::BuiltInString(id, buffer, size);
  }
  const int length =
      std::snprintf(buffer, static_cast<size_t>(size), "8,1,%d,768", g_modeLineOffset);
  return std::min(length, size - 1);
}

// Where the key byte sits: a position outside the trailing area would lie beyond the frame.
int32_t ExpectedKeyPosition(const Camera& camera) {
  if (!g_ownModeLine) return camera.statusOffset;
  return g_modeLineOffset >= 0 && g_modeLineOffset < lumo::transport::kStatusAreaSize
             ? g_modeLineOffset
             : lumo::transport::kNoStatusByte;
}

int32_t Request(Transport& transport, int32_t request, int32_t value = 0) {
  transport.SystemInformation(request, &value);
  return value;
}

// Captures on an open transport, each checked where the frames are read in this thread.
void Capture(Transport& transport, FuzzInput& in, const CSVideoFormat& format, int captures,
             const ChannelAnswers& answers, int32_t keyPosition) {
  ScriptedChannel& channel = ScriptedChannel::Instance();
  const bool inCaller = Request(transport, lumo::transport::kGetMultiThreadMode) == 0;
  const int64_t image = int64_t{format.FrameWidth} * format.FrameHeight;
  const bool drawable = format.FrameWidth > 0 && format.FrameHeight > 0;
  if (drawable && image > kMaxImageBytes) return;
  const auto c = static_cast<uint32_t>(drawable ? image : 0);
  const lumo::transport::ChannelPackets packets{answers.packetSize, answers.wholeFrame != 0};
  // Exactly the room the transport may touch: the image rounded up to whole packets, and the
  // status area behind the image.
  std::vector<uint8_t> frame(
      std::max<uint64_t>(packets.ReadLength(c), uint64_t{c} + lumo::transport::kStatusAreaSize),
      0xEE);
  channel.ExpectReadsWithin(inCaller ? frame.data() : nullptr, frame.size());
  for (int i = 0; i < captures; ++i) {
    const auto shutter = in.Next<int32_t>();
    const auto gain = in.Next<int32_t>();
    const int failedBefore = channel.FailedReads();
    const int readsBefore = channel.Reads();
    const int resetsBefore = channel.KeyResets();
    const int32_t result = transport.GetFrame(frame.data(), &format, shutter, gain);
    if (!drawable) {
      if (result != 0 || channel.Reads() != readsBefore) std::abort();
      continue;
    }
    if (!inCaller) continue;
    if (result != (channel.FailedReads() != failedBefore ? 0 : 1)) std::abort();
    if (result == 0) continue;
    const int resets = channel.KeyResets() - resetsBefore;
    if (keyPosition == lumo::transport::kNoStatusByte) {
      if (resets != 0) std::abort();
      continue;
    }
    const uint8_t key = frame[c + static_cast<uint32_t>(keyPosition)];
    if (static_cast<uint8_t>(Request(transport, lumo::transport::kGetKeyByte)) != key ||
        resets != (key != 0 ? 1 : 0)) {
      std::abort();
    }
  }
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
  g_ownModeLine = (choice & kOwnModeLine) != 0;
  if (g_ownModeLine) g_modeLineOffset = in.Next<int32_t>();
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
    Transport transport(&ProfileStrings);
    Request(transport, lumo::transport::kSetMultiThreadPermission, (choice >> 2) & 1);
    DeviceProfile record{};
    if (transport.Open(&record) == 1) {
      if ((choice & 8) != 0) Request(transport, lumo::transport::kSetTimingDisplay, 1);
      Capture(transport, in, format, captures, answers, ExpectedKeyPosition(camera));
    }
    transport.Close();
  }
  channel.End();
  return 0;
}
