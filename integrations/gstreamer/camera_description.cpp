#include "integrations/gstreamer/camera_description.h"

#include "integrations/client/camera_identity.h"
#include "integrations/client/offered_sizes.h"
#include "integrations/gstreamer/open_camera.h"
#include "integrations/gstreamer/video_caps.h"

namespace lumo::gst {
namespace {

constexpr std::string_view kDevicePrefix = "\\\\.\\";

// "\\.\LUMODRV0\Channel2" names the device LUMODRV0.
std::string DosNameOf(const std::string& path) {
  if (path.rfind(kDevicePrefix, 0) != 0) return {};
  const size_t end = path.find('\\', kDevicePrefix.size());
  return path.substr(kDevicePrefix.size(),
                     end == std::string::npos ? std::string::npos : end - kDevicePrefix.size());
}

}  // namespace

std::optional<CameraDescription> DescribeCamera(bool* busy) {
  OpenCamera::Failure failure = OpenCamera::Failure::kNone;
  std::string error;
  std::unique_ptr<OpenCamera> camera = OpenCamera::Open(&failure, &error);
  *busy = failure == OpenCamera::Failure::kBusy;
  if (camera == nullptr) return std::nullopt;
  const capture::ControllerBinding& controller = camera->Controller();
  const capture::CameraIdentity identity = capture::IdentifyCamera(controller);
  BITMAPINFOHEADER stored{};
  controller.InitDestBIHeader(&stored);
  CameraDescription description;
  description.path = identity.device;
  description.dosName = DosNameOf(identity.device);
  description.model = identity.profile;
  description.caps = CameraCaps(capture::OfferedSizes(controller),
                                {stored.biWidth, stored.biHeight, {}}, stored.biBitCount);
  return description;
}

}  // namespace lumo::gst
