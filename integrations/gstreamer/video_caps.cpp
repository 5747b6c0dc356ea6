/*
 * Translates between the controller's bit depths and GStreamer's raw formats, and builds caps from
 * them. Both directions read one table, kDepths, whose order also sets the order of the structures
 * and so their preference in negotiation. Every structure starts from the same variable-rate base,
 * to which format and size are added. The caller owns the returned caps.
 */
#include "integrations/gstreamer/video_caps.h"

namespace lumo::gst {
namespace {

struct Depth {
  uint16_t bits;
  GstVideoFormat format;
};
// The controller's 5-5-5 words keep red in bits 10-14 and blue in bits 0-4, as RGB15 does.
constexpr Depth kDepths[] = {
    {24, GST_VIDEO_FORMAT_BGR}, {16, GST_VIDEO_FORMAT_RGB15}, {8, GST_VIDEO_FORMAT_GRAY8}};

GstStructure* VariableRateStructure() {
  // A framerate of 0/1 is GStreamer's way to write a variable rate; the range beside it accepts
  // any highest rate.
  return gst_structure_new("video/x-raw", "framerate", GST_TYPE_FRACTION, 0, 1, kMaxFramerateField,
                           GST_TYPE_FRACTION_RANGE, 0, 1, G_MAXINT, 1, nullptr);
}

GstStructure* SizeStructure(const capture::PictureSize& size, GstVideoFormat format) {
  GstStructure* s = VariableRateStructure();
  gst_structure_set(s, "format", G_TYPE_STRING, gst_video_format_to_string(format), "width",
                    G_TYPE_INT, size.width, "height", G_TYPE_INT, size.height, nullptr);
  return s;
}

GstVideoFormat FormatFor(uint16_t bits) {
  for (const Depth& depth : kDepths) {
    if (depth.bits == bits) return depth.format;
  }
  // Makes CameraCaps leave out the preferred entry when the stored depth, say 32, is not in the
  // table.
  return GST_VIDEO_FORMAT_UNKNOWN;
}

}  // namespace

std::optional<uint16_t> BitsFor(GstVideoFormat format) {
  for (const Depth& depth : kDepths) {
    if (depth.format == format) return depth.bits;
  }
  return std::nullopt;
}

GstCaps* TemplateCaps() {
  GstCaps* caps = gst_caps_new_empty();
  for (const Depth& depth : kDepths) {
    GstStructure* s = VariableRateStructure();
    gst_structure_set(s, "format", G_TYPE_STRING, gst_video_format_to_string(depth.format), "width",
                      GST_TYPE_INT_RANGE, 1, G_MAXINT, "height", GST_TYPE_INT_RANGE, 1, G_MAXINT,
                      nullptr);
    gst_caps_append_structure(caps, s);
  }
  return caps;
}

GstCaps* CameraCaps(const std::vector<capture::PictureSize>& sizes,
                    const capture::PictureSize& preferredSize, uint16_t preferredBits) {
  GstCaps* caps = gst_caps_new_empty();
  const GstVideoFormat preferredFormat = FormatFor(preferredBits);
  if (preferredFormat != GST_VIDEO_FORMAT_UNKNOWN) {
    gst_caps_append_structure(caps, SizeStructure(preferredSize, preferredFormat));
  }
  for (const Depth& depth : kDepths) {
    // Two sizes give 2 * 3 = 6 structures, the preferred one among them if its size and depth are
    // offered.
    for (const capture::PictureSize& size : sizes) {
      // Merging leaves out the preferred one's repeat and keeps the order.
      caps = gst_caps_merge_structure(caps, SizeStructure(size, depth.format));
    }
  }
  return caps;
}

}  // namespace lumo::gst
