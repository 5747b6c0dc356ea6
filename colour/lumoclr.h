// LUMOCLR: turns raw colour-filter-array frames into bottom-up bitmap pixel arrays and runs the
// per-frame black level, white balance and automatic exposure. One process-wide context; calls
// must not overlap. Every function returns 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"

// CSVideoFormat::ColorFormat values.
constexpr uint16_t kColorFormatGray8 = 0;
constexpr uint16_t kColorFormatFast16 = 1;
constexpr uint16_t kColorFormatStill16 = 2;
constexpr uint16_t kColorFormatFast24 = 3;
constexpr uint16_t kColorFormatStill24 = 4;
constexpr uint16_t kColorFormatRawCopy = 5;
constexpr uint16_t kColorFormatGrayLinear = 6;  // luminance without gamma
constexpr uint16_t kColorFormatGrayEdge = 7;    // the edge term alone
constexpr uint16_t kColorFormatGrayMixed = 8;   // luma/chroma sensors: lines alternate
constexpr uint16_t kColorFormatLast = 8;

// The CfaType that selects the luminance/colour-difference engines; every other value selects
// the Bayer engines.
constexpr int32_t kCfaTypeLumaChroma = 512;

// Parameters of the statistics file.
struct SpectrumCheckParams {
  int32_t Enabled;           // nonzero: record
  uint16_t IntervalSeconds;  // seconds between recorded lines
  char FileName[266];        // zero-terminated path
};
static_assert(sizeof(SpectrumCheckParams) == 272);
static_assert(offsetof(SpectrumCheckParams, Enabled) == 0);
static_assert(offsetof(SpectrumCheckParams, IntervalSeconds) == 4);
static_assert(offsetof(SpectrumCheckParams, FileName) == 6);

#define LUMOCLR_API extern "C" __attribute__((visibility("default")))

LUMOCLR_API int32_t InitCS(int32_t cfaType);
LUMOCLR_API int32_t ReleaseCS();
// Reads the record and writes its completed first 56 bytes back.
LUMOCLR_API int32_t SetCSVideoFormat(CSVideoFormat* format);
LUMOCLR_API int32_t GetCSVideoFormat(CSVideoFormat* format);
LUMOCLR_API int32_t SetCSVideoSource(const CSVideoSource* source);
LUMOCLR_API int32_t GetCSVideoSource(CSVideoSource* source);
// destination: ActiveHeight rows of ActiveWidth x BitCount / 8 bytes, bottom row first (raw copy:
// FrameHeight rows at that stride, each starting with a raw line); rawFrame: FrameHeight lines of
// FrameWidth samples.
LUMOCLR_API int32_t DoCS(void* destination, const void* rawFrame);
LUMOCLR_API int32_t SetCSSpectrumCheck(const SpectrumCheckParams* params);
