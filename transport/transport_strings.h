// The transport's string table: display names, the version box's notice, model names and the
// device profiles, each profile a fixed set of lines of comma-separated numbers.
#pragma once

#include <cstdint>

#include "platform/base/module_info.h"

namespace lumo::transport {

constexpr uint32_t kDisplayNameId = 1;
constexpr uint32_t kDisplayNameJapaneseId = 2;
// The maker's notice in the version box.
constexpr uint32_t kNoticeId = 3;
constexpr uint32_t kNoticeJapaneseId = 4;
constexpr int kNoticeSize = 128;
inline constexpr char kNoticeText[] = "Copyright (C) Orvik. All rights reserved.";
constexpr uint32_t kProfileCountId = 100;
constexpr uint32_t kModelNameId = 101;          // + profile
constexpr uint32_t kModelNameJapaneseId = 201;  // + profile

constexpr int kProfileCount = 6;

// The lines of one profile.
enum ProfileLineNumber : uint32_t {
  kPathFormatLine = 0,
  kEndAdjustLine = 1,
  kPacketSizeLine = 2,
  kGainLimitsLine = 3,
  kShutterLimitsLine = 4,
  kShutterMappingLine = 5,
  kReservedLine = 6,
  kModeLine = 7,
  kGainMappingLine = 8,
  kRowCountLine = 10,
  kFirstRowLine = 11,
};

constexpr uint32_t ProfileStringId(int profile, uint32_t line) {
  return 1000 + 100 * static_cast<uint32_t>(profile) + line;
}

extern const LumoStringResource kTransportStrings[];
extern const uint32_t kTransportStringCount;

}  // namespace lumo::transport
