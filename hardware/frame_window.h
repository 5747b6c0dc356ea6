// Where a commanded window lies on the sensor and how the camera reads it. A window that starts
// at the picture field's origin reads the whole field at the window's size (binned when smaller);
// any other window is a crop at full resolution.
#pragma once

#include <cstdint>

#include "hardware/camera_model.h"
#include "hardware/capture_setup.h"
#include "hardware/hardware_api.h"

namespace lumo::hardware {

struct LUMO_HARDWARE_API FrameWindow {
  uint16_t lineLength;  // bytes per line, optical black included
  uint16_t lines;
  uint16_t pictureColumns;  // the leading columns of a line that see the scene
  // Field position (in sensor pixels from the field's origin) of the top left corner of frame
  // pixel (0, 0), and the field pixels one frame pixel spans.
  double firstColumn;
  double firstLine;
  double columnStep;
  double lineStep;
  // Mosaic parities of frame pixel (0, 0).
  uint8_t columnParity;
  uint8_t lineParity;
  bool reduced;  // a binned read: the shutter register is read with set B

  uint32_t ImageBytes() const { return static_cast<uint32_t>(lineLength) * lines; }
};

LUMO_HARDWARE_API FrameWindow PlanWindow(const CameraModel& model, const CaptureSetup& setup);

}  // namespace lumo::hardware
