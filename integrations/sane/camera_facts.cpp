/*
 * Asks the controller for an open camera's sizes, stored format and source settings, and keeps
 * them as values that can be used after the controller is closed.
 */
#include "integrations/sane/camera_facts.h"

#include "integrations/client/offered_sizes.h"

namespace lumo::sane {

namespace {

// SizeFlags of the current row: the camera's gain cannot be changed.
constexpr int32_t kFixedGain = 0x10;
constexpr uint16_t kGray8 = 0;

}  // namespace

CameraFacts ReadCameraFacts(const capture::ControllerBinding& controller) {
  CameraFacts facts;
  facts.sizes = capture::OfferedSizes(controller);
  BITMAPINFOHEADER stored{};
  controller.InitDestBIHeader(&stored);
  // storedSize stays 0, the first size, when the stored one is not among those offered.
  for (size_t i = 0; i < facts.sizes.size(); ++i) {
    if (facts.sizes[i].width == stored.biWidth && facts.sizes[i].height == stored.biHeight) {
      facts.storedSize = i;
      break;
    }
  }
  CSVideoFormat format{};
  controller.GetCSVideoFormat(&format);
  facts.storedGray = format.ColorFormat == kGray8;
  facts.storedStill = format.HighQuality != 0;
  facts.fixedGain = (format.SizeFlags & kFixedGain) != 0;
  controller.GetCSVideoSource(&facts.storedSource);
  facts.cfaType = *controller.cfa;
  return facts;
}

}  // namespace lumo::sane
