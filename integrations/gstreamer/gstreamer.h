// GStreamer's headers as the plugin includes them. GLib defines TRUE and FALSE as macros where
// the platform's headers declare constants of the same names and values; with the platform's
// first, both hold.
#pragma once

// clang-format off
#include "platform/base/types.h"
#include <gst/gst.h>
#include <gst/base/gstpushsrc.h>
#include <gst/video/colorbalance.h>
#include <gst/video/gstvideopool.h>
#include <gst/video/video.h>
// clang-format on
