// Loads one device profile from the string table: the caller's part into its DeviceProfile
// record, the transport's own part into a TransportProfile.
#pragma once

#include <cstdint>

#include "common/device_profile.h"
#include "transport/exposure_mapping.h"

namespace lumo::transport {

// Copies string `id` into `buffer` (at most size - 1 characters, terminated) and returns the
// characters copied, 0 when there is no such string.
using StringLoader = int (*)(uint32_t id, char* buffer, int size);

constexpr int kPathFormatSize = 64;
constexpr int kProfileLineSize = 128;
constexpr int32_t kNoStatusByte = -1;
// The trailing area the transport ever copies behind the image holds 16 bytes.
constexpr int32_t kStatusAreaSize = 16;

struct TransportProfile {
  char pathFormat[kPathFormatSize] = "";
  int32_t endAdjust = 0;
  uint8_t modeByte = 0;
  int32_t statusOffset = kNoStatusByte;  // where the key byte sits behind the image
  ShutterMapping shutter;
  ExposureMapping gain;
};

// Loads profile `index` (0-5); the rows past the profile's row count are left as they were.
void LoadProfile(int index, StringLoader strings, DeviceProfile& record, TransportProfile& own);

}  // namespace lumo::transport
