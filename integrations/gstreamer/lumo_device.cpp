/*
 * Presents one described camera as a GstDevice that applications can list and turn into an
 * element. Besides what the parent class stores, the device keeps just the camera's number, and
 * both creating and reconfiguring an element come down to setting that number on a lumosrc.
 */
#include "integrations/gstreamer/lumo_device.h"

#include <string>

struct _GstLumoDevice {
  GstDevice parent;
  int number;
};

G_DEFINE_TYPE(GstLumoDevice, gst_lumo_device, GST_TYPE_DEVICE)

namespace {

GstElement* CreateElement(GstDevice* device, const gchar* name) {
  GstElement* element = gst_element_factory_make("lumosrc", name);
  if (element != nullptr) g_object_set(element, "camera", GST_LUMO_DEVICE(device)->number, nullptr);
  return element;
}

gboolean ReconfigureElement(GstDevice* device, GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  // An element from another factory is refused untouched, since `camera` need not mean anything to
  // it.
  if (factory == nullptr || g_strcmp0(GST_OBJECT_NAME(factory), "lumosrc") != 0) return FALSE;
  g_object_set(element, "camera", GST_LUMO_DEVICE(device)->number, nullptr);
  return TRUE;
}

}  // namespace

static void gst_lumo_device_class_init(GstLumoDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  GST_DEVICE_CLASS(klass)->reconfigure_element = ReconfigureElement;
}

static void gst_lumo_device_init(GstLumoDevice*) {}

GstDevice* gst_lumo_device_new(lumo::gst::CameraDescription& description) {
  GstStructure* properties =
      gst_structure_new("lumo-proplist", "device.api", G_TYPE_STRING, "lumo", "device.path",
                        G_TYPE_STRING, description.path.c_str(), "device.name", G_TYPE_STRING,
                        ("LUMODRV" + std::to_string(description.number)).c_str(),
                        "device.product.name", G_TYPE_STRING, description.model.c_str(), nullptr);
  auto* device = GST_LUMO_DEVICE(
      g_object_new(GST_TYPE_LUMO_DEVICE, "display-name", description.model.c_str(), "device-class",
                   "Video/Source", "caps", description.caps, "properties", properties, nullptr));
  // The device holds its own copy of the structure and its own reference to the caps, so both are
  // given up here; the description's caps are null afterwards.
  gst_structure_free(properties);
  gst_caps_replace(&description.caps, nullptr);
  device->number = description.number;
  return GST_DEVICE(device);
}

int gst_lumo_device_number(GstLumoDevice* device) { return device->number; }
