/*
 * Converts luminance and colour differences to colour with fixed-point factors scaled by 256. The
 * constructor reads the factors and builds two product tables; Prepare then adjusts the three
 * channel factors from each frame's means, and Render passes everything to the selected kernel.
 * Each channel keeps its built-in factor beside the current one, so gains are relative to the
 * built-in value.
 */
#include "colour/cs_luma_chroma_engine.h"

#include <algorithm>

#include "colour/cs_resource_reader.h"
#include "colour/fixed_point.h"
#include "colour/string_ids.h"

namespace lumo::colour {

CSLumaChromaEngine::CSLumaChromaEngine(int32_t colorFormat) : CSEngine(colorFormat) {
  // p1, p2, p8 and p9 belong to the sensor's description and are not used here.
  const std::vector<double> p = CSResourceReader::List(kStringLumaChromaFactors, 9);
  kr_.builtIn = kr_.current = ToFactor(p[5] * 256);
  kb_.builtIn = kb_.current = ToFactor(p[6] * 256);
  kg_.builtIn = kg_.current = ToFactor(256 / p[3]);
  t3Factor_ = TruncLimited(p[2] * 256, kTableFactorLimit);
  t4Factor_ = TruncLimited(p[4] * 256, kTableFactorLimit);
  BuildTable(&t3_, t3Factor_);
  BuildTable(&t4_, t4Factor_);
}

void CSLumaChromaEngine::BuildTable(ProductTable* table, int32_t factor) {
  // Entry 0 sits in the middle of the table, so users add kTableHalfSpan and index with signed
  // differences. Factor 128 maps 100 to 50.
  for (int32_t i = -kTableHalfSpan; i < kTableHalfSpan; ++i) {
    (*table)[i + kTableHalfSpan] = i < 0 ? 0 : (i * factor) >> 8;
  }
}

void CSLumaChromaEngine::Attach(CSFrame* frame, CSImage* image) {
  CSEngine::Attach(frame, image);
  // Must follow the base Attach, which sets the frame whose width sizes the stores.
  BuildLineStores();
}

void CSLumaChromaEngine::Prepare() {
  const int32_t* mean = colorBalance().means();
  const int32_t* t3 = t3_.data() + kTableHalfSpan;
  const int32_t* t4 = t4_.data() + kTableHalfSpan;
  const int32_t blk8 = frame_->blk8();
  // Eight times the first row's average above black: means 100 and 120 with blk8 128 give 752, and
  // 752 >> 3 = 94 serves as the reference.
  const int32_t a = 4 * (mean[0] + mean[1]) - blk8;
  const int32_t b = 4 * (mean[1] - mean[0]);
  const int32_t c = 4 * (mean[3] - mean[2]);
  // The even grid step gives every sampled cell the line parity of ActiveTop, which decides which
  // row supplies u and which v.
  const bool evenTop = frame_->geometry().ActiveTop % 2 == 0;
  const int32_t u = evenTop ? -c : -b;
  const int32_t v = evenTop ? b : c;
  auto byte = [](int32_t value) { return std::clamp(value, 0, 255); };
  // The current factors are included, so this estimates the colours with the present balance and
  // the update works as a feedback loop.
  const ChannelGains measured{
      static_cast<double>(byte(((u + (a >> 4) + (a >> 3)) * kr_.current) >> 11)),
      static_cast<double>(byte(((a - t3[u] - t4[v] + (a >> 3)) * kg_.current) >> 11)),
      static_cast<double>(byte((((a >> 2) - (u >> 2) + v) * kb_.current) >> 11))};
  ChannelGains gains{kr_.gain(), kg_.gain(), kb_.gain()};
  colorBalance().UpdateGains(&gains, measured, byte(a >> 3));
  kr_.current = ToFactor(kr_.builtIn * gains.red);
  kg_.current = ToFactor(kg_.builtIn * gains.green);
  kb_.current = ToFactor(kb_.builtIn * gains.blue);
}

// The job points into this engine's tables and scratch lines, so it must not outlive the engine or
// a new Attach.
LumaChromaJob CSLumaChromaEngine::MakeJob() {
  return {frameView(),
          destView(),
          gamma().Centre(),
          &gamma().packing(),
          t3_.data() + kTableHalfSpan,
          t4_.data() + kTableHalfSpan,
          t3Factor_,
          t4Factor_,
          kr_.current,
          kg_.current,
          kb_.current,
          sharpness_,
          colorFormat_,
          lineStores()};
}

void CSLumaChromaEngine::Render() { kernels().lumaChroma(MakeJob()); }

}  // namespace lumo::colour
