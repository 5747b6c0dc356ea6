// The Lumo camera models as the simulation builds them: identity, sensor geometry, mosaic,
// the packet sizes of their alternate settings, how they read their exposure registers and what
// trails each frame.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "hardware/hardware_api.h"
#include "hardware/register_mapping.h"

namespace lumo::hardware {

enum class Mosaic {
  kBayer,       // primary colours, green at the picture origin
  kLumaChroma,  // sums of neighbours give luminance, differences colour, alternating by line
};

// How the capture setup describes the window's far corner.
enum class WindowForm {
  kEndCoordinates,  // inclusive end column and end line
  kWidthHeight,
};

struct LUMO_HARDWARE_API CameraModel {
  const char* product;  // product string of the device
  uint16_t idProduct;
  Mosaic mosaic;
  WindowForm windowForm;
  // The picture field in sensor coordinates: where a whole-field window starts, and its size in
  // picture columns and lines.
  uint16_t originColumn;
  uint16_t originLine;
  uint16_t fieldColumns;
  uint16_t fieldLines;
  // Optical-black columns ending every line at full resolution. When the commanded width counts
  // them, they are the window's last columns; otherwise the camera appends them.
  uint16_t blackColumns;
  bool widthIncludesBlack;
  // Isochronous packet sizes of alternate settings 0 and 1; setting 2 is bulk.
  uint16_t isochronousPacket[2];
  // Set A is read for full-resolution windows, set B for reduced (binned) reads.
  RegisterMapping shutterSetA;
  RegisterMapping shutterSetB;
  RegisterMapping gain;
  // Where the automatic exposure of the host should come to rest on the default scene.
  uint16_t restingShutter;
  uint16_t restingGain;
  // Status bytes after the image, and where the key state sits among them.
  uint8_t statusLength;
  uint8_t keyOffset;

  // Line length of the widest window, optical black included.
  uint16_t MaxLineLength() const { return fieldColumns + blackColumns; }
};

// One LUMO_USB name resolved: the model and the device revision it reports.
struct LUMO_HARDWARE_API CameraVariant {
  const CameraModel* model;
  uint16_t bcdDevice;
};

// "sim:L1", "sim:L1r104", "sim:S1", "sim:S2", "sim:S2r102", "sim:other" and the like, without
// regard to case; nothing for a name that is no camera.
LUMO_HARDWARE_API bool FindCameraVariant(std::string_view name, CameraVariant* variant);

constexpr uint16_t kLumoVendorId = 0x4C55;

// The Lumo models a host can be given, each once (revisions share their model).
LUMO_HARDWARE_API std::span<const CameraModel* const> LumoCameraModels();

}  // namespace lumo::hardware
