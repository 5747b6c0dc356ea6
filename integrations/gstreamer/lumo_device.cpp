#include "integrations/gstreamer/lumo_device.h"

struct _GstLumoDevice {
  GstDevice parent;
  gchar* dosName;
};

G_DEFINE_TYPE(GstLumoDevice, gst_lumo_device, GST_TYPE_DEVICE)

namespace {

// The listed camera is the one the controller opens, which is lumosrc's first.
constexpr guint kListedCamera = 0;

GstElement* CreateElement(GstDevice*, const gchar* name) {
  GstElement* element = gst_element_factory_make("lumosrc", name);
  if (element != nullptr) g_object_set(element, "camera", kListedCamera, nullptr);
  return element;
}

gboolean ReconfigureElement(GstDevice*, GstElement* element) {
  GstElementFactory* factory = gst_element_get_factory(element);
  if (factory == nullptr || g_strcmp0(GST_OBJECT_NAME(factory), "lumosrc") != 0) return FALSE;
  g_object_set(element, "camera", kListedCamera, nullptr);
  return TRUE;
}

void Finalize(GObject* object) {
  g_free(GST_LUMO_DEVICE(object)->dosName);
  G_OBJECT_CLASS(gst_lumo_device_parent_class)->finalize(object);
}

}  // namespace

static void gst_lumo_device_class_init(GstLumoDeviceClass* klass) {
  GST_DEVICE_CLASS(klass)->create_element = CreateElement;
  GST_DEVICE_CLASS(klass)->reconfigure_element = ReconfigureElement;
  G_OBJECT_CLASS(klass)->finalize = Finalize;
}

static void gst_lumo_device_init(GstLumoDevice*) {}

GstDevice* gst_lumo_device_new(lumo::gst::CameraDescription& description) {
  GstStructure* properties = gst_structure_new(
      "lumo-proplist", "device.api", G_TYPE_STRING, "lumo", "device.path", G_TYPE_STRING,
      description.path.c_str(), "device.name", G_TYPE_STRING, description.dosName.c_str(),
      "device.product.name", G_TYPE_STRING, description.model.c_str(), nullptr);
  auto* device = GST_LUMO_DEVICE(
      g_object_new(GST_TYPE_LUMO_DEVICE, "display-name", description.model.c_str(), "device-class",
                   "Video/Source", "caps", description.caps, "properties", properties, nullptr));
  gst_structure_free(properties);
  gst_caps_replace(&description.caps, nullptr);
  device->dosName = g_strdup(description.dosName.c_str());
  return GST_DEVICE(device);
}

const char* gst_lumo_device_dos_name(GstLumoDevice* device) { return device->dosName; }
