// The process-wide colour-separation state behind the exports: the engine, the descriptors of
// the caller's buffers and the stored format and source.
#pragma once

#include <memory>

#include "colour/cs_engine.h"
#include "colour/cs_raster.h"
#include "colour/lumoclr.h"

namespace lumo::colour {

class CSContext {
 public:
  explicit CSContext(int32_t cfaType) : cfaType_(cfaType) {}

  // False (with the reason kept from the caller's view) when no engine can be made or the
  // geometry is unsafe; the caller's record is then unchanged.
  bool SetVideoFormat(CSVideoFormat* format);
  void SetVideoSource(const CSVideoSource& source);
  bool SetSpectrumCheck(const SpectrumCheckParams& params);
  bool Process(void* destination, const void* rawFrame);

  const CSVideoFormat& format() const { return format_; }
  const CSVideoSource& source() const { return source_; }

 private:
  std::unique_ptr<CSEngine> MakeEngine(int32_t colorFormat) const;
  void ApplySource();

  std::unique_ptr<CSEngine> engine_;
  CSFrame frame_;
  CSImage image_;
  CSVideoFormat format_{};
  CSVideoSource source_{};
  int32_t cfaType_;
  int32_t currentColorFormat_ = -1;
};

}  // namespace lumo::colour
