#include "integrations/gstreamer/frame_rate_meter.h"

namespace lumo::gst {

void FrameRateMeter::Add(GstClockTime now) {
  if (last_ != GST_CLOCK_TIME_NONE && now > last_) {
    const GstClockTime period = now - last_;
    if (shortest_ == GST_CLOCK_TIME_NONE || period < shortest_) shortest_ = period;
  }
  last_ = now;
}

void FrameRateMeter::Reset() { *this = FrameRateMeter(); }

void FrameRateMeter::MaxRate(gint* numerator, gint* denominator) const {
  if (!Measured()) {
    *numerator = 0;
    *denominator = 1;
    return;
  }
  // In thousandths of a frame per second: exact enough, and far from overflowing.
  const guint64 milliFps = gst_util_uint64_scale_round(1000, GST_SECOND, shortest_);
  gst_util_double_to_fraction(static_cast<gdouble>(milliFps) / 1000.0, numerator, denominator);
}

}  // namespace lumo::gst
