// libgstlumo.so: the Lumo cameras for GStreamer programs.
#include "integrations/gstreamer/gstreamer.h"
#include "integrations/gstreamer/lumo_device_provider.h"
#include "integrations/gstreamer/lumo_src.h"

#ifndef PACKAGE
// The GST_PLUGIN_DEFINE macro uses PACKAGE, so it must be defined before that point; a value given
// by the build is kept.
#define PACKAGE "lumo"
#endif

namespace {

// The provider is registered only if the element was, and a FALSE from either makes GStreamer
// reject the plugin.
gboolean PluginInit(GstPlugin* plugin) {
  return gst_element_register(plugin, "lumosrc", GST_RANK_PRIMARY, GST_TYPE_LUMO_SRC) &&
         gst_device_provider_register(plugin, "lumodeviceprovider", GST_RANK_PRIMARY,
                                      GST_TYPE_LUMO_DEVICE_PROVIDER);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, lumo, "Lumo USB cameras as video sources",
                  PluginInit, "1.0", "unknown", "lumo", "https://lumo.invalid/")
