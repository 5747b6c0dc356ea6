// One camera as the device provider lists it; its element is a lumosrc for that camera.
#pragma once

#include "integrations/gstreamer/camera_description.h"
#include "integrations/gstreamer/gstreamer.h"

G_BEGIN_DECLS

#define GST_TYPE_LUMO_DEVICE (gst_lumo_device_get_type())
G_DECLARE_FINAL_TYPE(GstLumoDevice, gst_lumo_device, GST, LUMO_DEVICE, GstDevice)

G_END_DECLS

// Takes the description's caps.
GstDevice* gst_lumo_device_new(lumo::gst::CameraDescription& description);
int gst_lumo_device_number(GstLumoDevice* device);
