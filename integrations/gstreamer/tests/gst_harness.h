// GstHarness after the plugin's own view of GStreamer's headers (see gstreamer.h).
#pragma once

// clang-format off
#include "integrations/gstreamer/gstreamer.h"
#include <gst/check/gstharness.h>
// clang-format on
