/*
 * Writes two listings to a stream, one of plugged cameras and one of the sizes a chosen camera
 * offers, each as text lines or as a single JSON value. Both gather their data first and write
 * afterwards, so a failure comes back as error text with nothing yet written. The cameras come
 * from a list alone, whereas the sizes need the controller loaded and the camera opened, then
 * closed before any output. Depths serves both forms of the size listing through its separator.
 */
#include "tools/lumocap/camera_listing.h"

#include <memory>

#include "integrations/client/camera_list.h"
#include "integrations/client/offered_sizes.h"
#include "integrations/client/picture_sizes.h"
#include "tools/lumocap/capture_report.h"
#include "tools/lumocap/open_camera.h"

namespace lumo::capture {

namespace {

// bcdDevice as people write a revision: 0x0100 is 1.00.
std::string Revision(uint16_t bcd) {
  // The major part loses its leading zero and the minor part keeps two digits: 0x0110 gives 1.10.
  // The longest result, ff.ff, takes 6 of the 8 bytes.
  char text[8];
  std::snprintf(text, sizeof text, "%x.%02x", bcd >> 8, bcd & 0xFF);
  return text;
}

void PrintCamera(std::FILE* out, const ListedCamera& camera) {
  if (!camera.Reachable()) {
    std::fprintf(out, "camera %d: unknown, no profile of the transport opens it, %s\n",
                 camera.number, camera.link.c_str());
    return;
  }
  std::fprintf(out, "camera %d: %s, profile %s, %s (USB product 0x%04x, revision %s)\n",
               camera.number, camera.model.c_str(), camera.profileName.c_str(),
               camera.channel.c_str(), camera.usbProduct, Revision(camera.usbRevision).c_str());
}

std::string CameraJson(const ListedCamera& camera) {
  const bool known = camera.Reachable();
  // Every key is present for every camera, so a reader need not test for it; an unreachable one
  // has null for product and revision, where 0 could pass for a real value.
  return "{\"number\":" + std::to_string(camera.number) +
         ",\"model\":" + JsonString(known ? camera.model : "unknown") +
         ",\"profile\":" + JsonString(camera.profileName) +
         ",\"device\":" + JsonString(camera.channel) + ",\"link\":" + JsonString(camera.link) +
         ",\"usbProduct\":" + (known ? std::to_string(camera.usbProduct) : "null") +
         ",\"usbRevision\":" + (known ? JsonString(Revision(camera.usbRevision)) : "null") + "}";
}

// Every size comes at every depth.
std::string Depths(const char* separator) {
  std::string depths;
  for (uint16_t depth : kOfferedDepths) {
    depths += (depths.empty() ? "" : separator) + std::to_string(depth);
  }
  return depths;
}

std::string SizeJson(const PictureSize& size) {
  const char* name = PictureSizeName(size.width, size.height);
  return "{\"width\":" + std::to_string(size.width) + ",\"height\":" + std::to_string(size.height) +
         ",\"name\":" + (name ? JsonString(name) : "null") + ",\"bits\":[" + Depths(",") + "]}";
}

}  // namespace

std::string ListCamerasTo(std::FILE* out, bool json) {
  std::string error;
  // An empty list is not an error: text output is then empty and JSON is [].
  const std::optional<std::vector<ListedCamera>> cameras = ListPluggedCameras(&error);
  if (!cameras) return error;
  if (json) {
    std::string list;
    for (const ListedCamera& camera : *cameras)
      list += (list.empty() ? "" : ",") + CameraJson(camera);
    std::fprintf(out, "[%s]\n", list.c_str());
    return {};
  }
  for (const ListedCamera& camera : *cameras) PrintCamera(out, camera);
  return {};
}

std::string ListFormatsTo(std::FILE* out, const CaptureOptions& options) {
  std::string error;
  std::unique_ptr<ControllerBinding> controller = ControllerBinding::Load(&error);
  if (!controller) return error;
  // Declared after the controller it was opened on, so it is destroyed first on every return.
  std::unique_ptr<OpenCamera> camera = OpenCamera::Open(*controller, options.cameraNumber, &error);
  if (!camera) return error;
  const std::vector<PictureSize> sizes = OfferedSizes(*controller);
  const CameraIdentity identity = camera->Identity();
  // Sizes and identity are held in locals by now, so the camera can be let go before the printing.
  camera->Close();

  if (options.json) {
    std::string list;
    for (const PictureSize& size : sizes) list += (list.empty() ? "" : ",") + SizeJson(size);
    std::fprintf(out, "{\"profile\":%s,\"device\":%s,\"sizes\":[%s]}\n",
                 JsonString(identity.profile).c_str(), JsonString(identity.device).c_str(),
                 list.c_str());
    return {};
  }
  std::fprintf(out, "camera %s, profile %s\n", identity.device.c_str(), identity.profile.c_str());
  for (const PictureSize& size : sizes) {
    const char* name = PictureSizeName(size.width, size.height);
    std::fprintf(out, "  %4dx%-4d %-6s %s bits\n", size.width, size.height, name ? name : "",
                 Depths(", ").c_str());
  }
  std::fprintf(out,
               "16 and 24 bits in --quality fast or still; every size with --zoom in or out\n");
  return {};
}

}  // namespace lumo::capture
