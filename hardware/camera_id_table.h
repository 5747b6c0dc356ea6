// Which USB devices the host bus takes for Lumo cameras: vendor and product ids with a model name.
// The ids our cameras report are built in; a user adds others in a plain text file of
// "vvvv:pppp model" lines ('#' starts a comment), for cameras sold under another maker's ids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hardware/hardware_api.h"

namespace lumo::hardware {

struct LUMO_HARDWARE_API CameraId {
  uint16_t idVendor;
  uint16_t idProduct;
  std::string model;
};

class LUMO_HARDWARE_API CameraIdTable {
 public:
  // The built-in ids.
  CameraIdTable();

  // Adds the ids a file's text lists. A line that is not one id is left out and described in
  // `problems` ("line 3: ..."); an id already in the table keeps its model.
  void AddText(std::string_view text, std::vector<std::string>* problems);
  // Null for a device that is no camera of ours.
  const CameraId* Find(uint16_t idVendor, uint16_t idProduct) const;
  const std::vector<CameraId>& Ids() const { return ids_; }

 private:
  std::vector<CameraId> ids_;
};

// Read from $LUMO_HOME first, else from the installed share/lumo folder.
constexpr const char* kCameraIdFileName = "cameras.txt";

// The built-in ids and the user's file; what is wrong in the file is told on standard error.
LUMO_HARDWARE_API CameraIdTable LoadCameraIdTable();

}  // namespace lumo::hardware
