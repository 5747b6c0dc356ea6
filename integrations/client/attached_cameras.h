// The cameras the driver has attached, found the way the transport finds one: by which of the
// device profiles' channel paths opens on each device number. The transport's scan goes by device
// number and opens the first channel that opens, so a client that wants a later camera holds the
// channels of the cameras before it while the controller opens.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

namespace lumo::capture {

struct AttachedCamera {
  int number = 0;       // the driver's device number
  std::string channel;  // the channel path that opened
  std::string model;    // the camera model of the profiles that open it, "LUMO-L1"
};

// In device-number order. A camera whose channel is in use is not found: its channel does not
// open until its owner closes it.
std::vector<AttachedCamera> ListAttachedCameras();

// True while the camera's device is attached, whether its channel is in use or not.
bool StillAttached(const AttachedCamera& camera);

// The channels of the cameras in `cameras` numbered below `chosen`, open for the life of this
// object. A held camera is configured, so it takes its share of the bus: a camera that has only
// isochronous settings may find too little left to open.
class EarlierCamerasHeld {
 public:
  EarlierCamerasHeld(const std::vector<AttachedCamera>& cameras, int chosen);
  ~EarlierCamerasHeld();
  EarlierCamerasHeld(const EarlierCamerasHeld&) = delete;
  EarlierCamerasHeld& operator=(const EarlierCamerasHeld&) = delete;

 private:
  std::vector<HANDLE> channels_;
};

}  // namespace lumo::capture
