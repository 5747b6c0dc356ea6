/*
 * Opens one camera just long enough to read its identity, offered sizes and stored format from the
 * controller, and turns these into a description with newly built caps. The camera is released
 * when the function returns.
 */
#include "integrations/gstreamer/camera_description.h"

#include "integrations/client/camera_identity.h"
#include "integrations/client/offered_sizes.h"
#include "integrations/gstreamer/open_camera.h"
#include "integrations/gstreamer/video_caps.h"

namespace lumo::gst {
std::optional<CameraDescription> DescribeCamera(int number, bool* busy) {
  OpenCamera::Failure failure = OpenCamera::Failure::kNone;
  std::string error;
  std::unique_ptr<OpenCamera> camera = OpenCamera::Open(number, &failure, &error);
  *busy = failure == OpenCamera::Failure::kBusy;
  // `*busy` is already written here, so the caller can tell a camera held elsewhere from one that
  // failed to open.
  if (camera == nullptr) return std::nullopt;
  const capture::ControllerBinding& controller = camera->Controller();
  const capture::CameraIdentity identity = capture::IdentifyCamera(controller);
  BITMAPINFOHEADER stored{};
  controller.InitDestBIHeader(&stored);
  CameraDescription description;
  description.path = identity.device;
  description.number = number;
  description.model = identity.profile;
  description.caps = CameraCaps(capture::OfferedSizes(controller),
                                {stored.biWidth, stored.biHeight, {}}, stored.biBitCount);
  return description;
}

}  // namespace lumo::gst
