// lumodeviceprovider: lists the camera the capture controller opens, with its model and caps,
// and tells when cameras come and go, from the driver's device names polled in the background.
#pragma once

#include "integrations/gstreamer/gstreamer.h"

G_BEGIN_DECLS

#define GST_TYPE_LUMO_DEVICE_PROVIDER (gst_lumo_device_provider_get_type())
G_DECLARE_FINAL_TYPE(GstLumoDeviceProvider, gst_lumo_device_provider, GST, LUMO_DEVICE_PROVIDER,
                     GstDeviceProvider)

G_END_DECLS
