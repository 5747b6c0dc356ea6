/*
 * Agrees on the destination format: takes the controller's initial header, replaces only the
 * fields the user chose, has the result checked, then reads back the format in force. Quality and
 * zoom travel together as flag bits in biClrImportant.
 */
#include "tools/lumocap/format_negotiation.h"

namespace lumo::capture {

// The present flag is set in every word, so fast and zoomed out, which adds no other bit, still
// differs from no word.
DWORD ControlWord(Quality quality, Zoom zoom) {
  return kControlWordPresent | (quality == Quality::kStill ? kControlWordStill : 0) |
         (zoom == Zoom::kIn ? kControlWordZoomIn : 0);
}

std::string NegotiateFormat(const ControllerBinding& controller, const CaptureOptions& options,
                            BITMAPINFOHEADER* accepted) {
  BITMAPINFOHEADER header{};
  controller.InitDestBIHeader(&header);
  if (options.OverridesFormat()) {
    if (options.size) {
      header.biWidth = options.size->width;
      header.biHeight = options.size->height;
    }
    if (options.bits) header.biBitCount = *options.bits;
    if (options.quality || options.zoom) {
      // The word carries both choices; whichever the user left open stays as stored.
      CSVideoFormat stored{};
      controller.GetCSVideoFormat(&stored);
      const Quality quality =
          options.quality.value_or(stored.HighQuality != 0 ? Quality::kStill : Quality::kFast);
      const Zoom zoom = options.zoom.value_or(stored.Zoom != 0 ? Zoom::kIn : Zoom::kOut);
      header.biClrImportant = ControlWord(quality, zoom);
    }
    // Zero means refused. The message names the whole header, including values the user left open.
    if (controller.CheckDestFormat(&header) == 0) {
      return "the camera does not offer " + std::to_string(header.biWidth) + " x " +
             std::to_string(header.biHeight) + " at " + std::to_string(header.biBitCount) + " bits";
    }
  }
  controller.GetDestFormat(accepted);
  return {};
}

}  // namespace lumo::capture
