/*
 * Ties the caller's format, source settings and buffers to one engine. SetVideoFormat checks the
 * geometry, keeps or replaces the engine, attaches the descriptors and applies the stored source.
 * Process points the descriptors at the two buffers, runs one frame and keeps the resulting
 * shutter and gain. Until a format has been accepted, Process and SetSpectrumCheck return false.
 */
#include "colour/cs_context.h"

#include <cstring>

#include "colour/cs_bayer_engine.h"
#include "colour/cs_bayer_gray_engine.h"
#include "colour/cs_geometry.h"
#include "colour/cs_luma_chroma_engine.h"
#include "colour/cs_luma_chroma_gray_engine.h"
#include "colour/cs_raw_copy_engine.h"

namespace lumo::colour {

std::unique_ptr<CSEngine> CSContext::MakeEngine(int32_t colorFormat) const {
  const bool lumaChroma = cfaType_ == kCfaTypeLumaChroma;
  switch (colorFormat) {
    case 1:
    case 2:
    case 3:
    case 4:
      if (lumaChroma) return std::make_unique<CSLumaChromaEngine>(colorFormat);
      return std::make_unique<CSBayerEngine>(colorFormat);
    case 0:
    case 6:
    case 7:
    case 8:
      if (lumaChroma) return std::make_unique<CSLumaChromaGrayEngine>(colorFormat);
      return std::make_unique<CSBayerGrayEngine>(colorFormat);
    case 5:
      return std::make_unique<CSRawCopyEngine>(colorFormat);
    default:
      return nullptr;
  }
}

bool CSContext::SetVideoFormat(CSVideoFormat* format) {
  const int32_t colorFormat = format->ColorFormat;
  // Unlike the refusals below, which leave the previous engine working, this one drops it, so
  // Process fails until a format is accepted.
  if (colorFormat > kColorFormatLast) {
    engine_.reset();
    currentColorFormat_ = -1;
    return false;
  }
  // Refused before anything changes: a geometry whose reads leave the frame, or a bit count
  // that would make the rows overrun the caller's buffer.
  SizeTableEntry geometry;
  // The geometry is the leading part of the format record. Working on a copy leaves the caller's
  // record untouched on refusal.
  std::memcpy(&geometry, format, sizeof(geometry));
  if (!CompleteGeometry(&geometry) || !IsSafeGeometry(geometry)) return false;
  const int32_t bits = BitCountOfFormat(colorFormat);
  const int32_t requestedBits = format->BitCount;
  if (bits != 0 ? requestedBits != bits
                : (requestedBits != 8 && requestedBits != 16 && requestedBits != 24)) {
    return false;
  }
  // The raw copy puts whole raw lines at the picture's row stride: a narrower stride would
  // overwrite each line with the next.
  if (colorFormat == kColorFormatRawCopy &&
      int64_t{geometry.ActiveWidth} * requestedBits / 8 < geometry.FrameWidth) {
    // With 640 active pixels and a frame width of 768, 8 bits give 640 bytes and are refused,
    // while 16 bits give 1280 and pass.
    return false;
  }

  // An unchanged format keeps its engine, and with it the balanced colour factors and spectrum
  // settings. A new engine starts from its defaults.
  if (colorFormat != currentColorFormat_) {
    currentColorFormat_ = colorFormat;
    engine_.reset();
    try {
      engine_ = MakeEngine(colorFormat);
    } catch (...) {
      // The old engine is already gone, so the format is forgotten too; otherwise a retry would
      // skip MakeEngine and use an empty pointer.
      currentColorFormat_ = -1;
      throw;
    }
  }
  engine_->SetColorFormat(colorFormat);

  frame_.SetGeometry(geometry);
  frame_.SetSize(geometry.FrameWidth, geometry.FrameHeight);
  frame_.SetBitCount(8);
  image_.SetSize(geometry.ActiveWidth, geometry.ActiveHeight);
  image_.SetBitCount(requestedBits);
  try {
    // Both descriptors must have their sizes by now, because engines size their scratch lines from
    // the frame width.
    engine_->Attach(&frame_, &image_);
  } catch (...) {
    engine_.reset();
    currentColorFormat_ = -1;
    throw;
  }
  engine_->exposure().SetCfaType(cfaType_);

  std::memcpy(format, &geometry, sizeof(geometry));
  format_ = *format;
  ApplySource();
  return true;
}

void CSContext::SetVideoSource(const CSVideoSource& source) {
  source_ = source;
  // Without an engine the source is only stored; SetVideoFormat applies it later.
  if (engine_) ApplySource();
}

void CSContext::ApplySource() {
  const CSVideoSource& s = source_;
  engine_->gamma().Build(s.Gamma);
  CSExposureControl& exposure = engine_->exposure();
  exposure.SetMode(s.IrisMode);
  exposure.SetShutter(s.Shutter, s.ShutterMin, s.ShutterMax);
  exposure.SetGain(s.Gain, s.GainMin, s.GainMax);
  exposure.SetTarget(s.Brightness);
  CSColorBalance& balance = engine_->colorBalance();
  balance.SetAutomatic(s.AutoWhiteBalance);
  balance.SetManualGains(s.Red, s.Green, s.Blue);
  engine_->SetSharpness(s.Sharpness);
}

bool CSContext::SetSpectrumCheck(const SpectrumCheckParams& params) {
  if (!engine_ || !SpectrumParamsValid(params)) return false;
  engine_->colorBalance().SetSpectrumCheck(params);
  return true;
}

bool CSContext::Process(void* destination, const void* rawFrame) {
  if (!engine_ || destination == nullptr || rawFrame == nullptr) return false;
  frame_.Attach(static_cast<uint8_t*>(const_cast<void*>(rawFrame)));
  image_.Attach(static_cast<uint8_t*>(destination));
  if (!engine_->ProcessFrame()) return false;
  // Stored so that source() reports the new values and a later SetVideoFormat resumes from them
  // instead of the old settings.
  source_.Shutter = static_cast<uint16_t>(engine_->exposure().shutter());
  source_.Gain = static_cast<uint16_t>(engine_->exposure().gain());
  return true;
}

}  // namespace lumo::colour
