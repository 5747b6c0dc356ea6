/*
 * Settles the picture format with the controller. It starts from the header the controller fills
 * in, overwrites just the fields the request sets and has CheckDestFormat judge the result. A
 * refusal returns a text with the offered sizes and leaves `accepted` untouched; otherwise
 * GetDestFormat fills it.
 */
#include "integrations/client/format_negotiation.h"

#include "integrations/client/offered_sizes.h"

namespace lumo::capture {

DWORD ControlWord(Quality quality, Zoom zoom) {
  // Still and zoomed in give 0x80000000 | 0x00000001 | 0x40000004 = 0xC0000005; fast and zoomed
  // out leave the marker bit alone.
  return kControlWordPresent | (quality == Quality::kStill ? kControlWordStill : 0) |
         (zoom == Zoom::kIn ? kControlWordZoomIn : 0);
}

std::string NegotiateFormat(const ControllerBinding& controller, const FormatRequest& request,
                            BITMAPINFOHEADER* accepted) {
  BITMAPINFOHEADER header{};
  controller.InitDestBIHeader(&header);
  if (request.OverridesFormat()) {
    if (request.size) {
      header.biWidth = request.size->width;
      header.biHeight = request.size->height;
    }
    if (request.bits) header.biBitCount = *request.bits;
    // With neither choice made, biClrImportant keeps what InitDestBIHeader left there.
    if (request.quality || request.zoom) {
      // The word carries both choices; whichever the user left open stays as stored.
      CSVideoFormat stored{};
      controller.GetCSVideoFormat(&stored);
      const Quality quality =
          request.quality.value_or(stored.HighQuality != 0 ? Quality::kStill : Quality::kFast);
      const Zoom zoom = request.zoom.value_or(stored.Zoom != 0 ? Zoom::kIn : Zoom::kOut);
      header.biClrImportant = ControlWord(quality, zoom);
    }
    if (controller.CheckDestFormat(&header) == 0) {
      return "the camera does not offer " + std::to_string(header.biWidth) + " x " +
             std::to_string(header.biHeight) + " at " + std::to_string(header.biBitCount) +
             " bits; it offers " + DescribeOffer(OfferedSizes(controller));
    }
  }
  controller.GetDestFormat(accepted);
  return {};
}

}  // namespace lumo::capture
