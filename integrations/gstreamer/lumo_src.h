// lumosrc: the camera as a live GStreamer video source. Every frame travels the whole capture
// path of the controller, with its automatic exposure and white balance, and leaves as a new
// buffer only when the camera sent a new frame.
#pragma once

#include "integrations/gstreamer/gstreamer.h"

G_BEGIN_DECLS

#define GST_TYPE_LUMO_SRC (gst_lumo_src_get_type())
G_DECLARE_FINAL_TYPE(GstLumoSrc, gst_lumo_src, GST, LUMO_SRC, GstPushSrc)

G_END_DECLS
