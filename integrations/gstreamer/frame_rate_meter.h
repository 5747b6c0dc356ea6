// The highest frame rate the camera has delivered, from the shortest time between two frames.
#pragma once

#include "integrations/gstreamer/gstreamer.h"

namespace lumo::gst {

class FrameRateMeter {
 public:
  // A frame arrived at `now` (any clock that only moves forward).
  void Add(GstClockTime now);
  void Reset();

  bool Measured() const { return shortest_ != GST_CLOCK_TIME_NONE; }
  // The shortest time between two frames; GST_CLOCK_TIME_NONE before two frames.
  GstClockTime ShortestPeriod() const { return shortest_; }
  // As a fraction; 0/1 before two frames.
  void MaxRate(gint* numerator, gint* denominator) const;

 private:
  GstClockTime last_ = GST_CLOCK_TIME_NONE;
  GstClockTime shortest_ = GST_CLOCK_TIME_NONE;
};

}  // namespace lumo::gst
