// GStreamer's device monitor over lumodeviceprovider inside the test: the plugged camera is
// listed with its model, and unplugging and plugging it again are reported.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "integrations/gstreamer/gstreamer.h"
#include "integrations/gstreamer/tests/in_process_gstreamer.h"
#include "platform/kernel/kernel_test_api.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

// Far beyond the provider's poll; only a failure waits this long.
constexpr GstClockTime kReportTimeout = 30 * GST_SECOND;

// The name of the next device added or removed, as reported on the monitor's bus.
std::string NextReport(GstBus* bus, GstMessageType type) {
  GstMessage* message = gst_bus_timed_pop_filtered(bus, kReportTimeout, type);
  if (message == nullptr) return "(none)";
  GstDevice* device = nullptr;
  if (type == GST_MESSAGE_DEVICE_ADDED) {
    gst_message_parse_device_added(message, &device);
  } else {
    gst_message_parse_device_removed(message, &device);
  }
  gchar* name = gst_device_get_display_name(device);
  std::string text = name;
  g_free(name);
  gst_object_unref(device);
  gst_message_unref(message);
  return text;
}

TEST(DeviceMonitor, ListsTheCameraAndReportsItsUnplugAndReplug) {
  ASSERT_TRUE(StartGStreamer());
  ScopedLumoHome home;
  PluggedCamera camera("S1");
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  GstBus* bus = gst_device_monitor_get_bus(monitor);
  ASSERT_TRUE(gst_device_monitor_start(monitor));

  GList* devices = gst_device_monitor_get_devices(monitor);
  ASSERT_EQ(g_list_length(devices), 1u);
  gchar* name = gst_device_get_display_name(GST_DEVICE(devices->data));
  EXPECT_STREQ(name, "LUMO-S1 [320x240]");
  g_free(name);
  GstElement* source = gst_device_create_element(GST_DEVICE(devices->data), nullptr);
  ASSERT_NE(source, nullptr);
  EXPECT_STREQ(GST_OBJECT_NAME(gst_element_get_factory(source)), "lumosrc");
  gst_object_unref(source);
  g_list_free_full(devices, gst_object_unref);
  gst_bus_set_flushing(bus, TRUE);  // what start reported is not a change
  gst_bus_set_flushing(bus, FALSE);

  camera.Unplug();
  EXPECT_EQ(NextReport(bus, GST_MESSAGE_DEVICE_REMOVED), "LUMO-S1 [320x240]");
  camera.Replug();
  EXPECT_EQ(NextReport(bus, GST_MESSAGE_DEVICE_ADDED), "LUMO-S1 [320x240]");

  gst_device_monitor_stop(monitor);
  gst_object_unref(bus);
  gst_object_unref(monitor);
}

// Each plugged camera is a device of its own, whose element opens that camera by its number.
TEST(DeviceMonitor, ListsEveryPluggedCamera) {
  ASSERT_TRUE(StartGStreamer());
  ScopedLumoHome home;
  kernel::BootKernel();
  kernel::UnplugAllCameras();
  kernel::PlugCamera("sim:S2");
  kernel::PlugCamera("sim:S1");
  GstDeviceMonitor* monitor = gst_device_monitor_new();
  gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
  ASSERT_TRUE(gst_device_monitor_start(monitor));
  GList* devices = gst_device_monitor_get_devices(monitor);
  std::map<int, std::string> listed;
  for (GList* item = devices; item != nullptr; item = item->next) {
    GstDevice* device = GST_DEVICE(item->data);
    GstElement* source = gst_device_create_element(device, nullptr);
    ASSERT_NE(source, nullptr);
    gint camera = -1;
    g_object_get(source, "camera", &camera, nullptr);
    gst_object_unref(source);
    gchar* name = gst_device_get_display_name(device);
    listed[camera] = name;
    g_free(name);
  }
  g_list_free_full(devices, gst_object_unref);
  gst_device_monitor_stop(monitor);
  gst_object_unref(monitor);
  kernel::UnplugAllCameras();
  EXPECT_EQ(listed,
            (std::map<int, std::string>{{0, "LUMO-S2 [320x240]"}, {1, "LUMO-S1 [320x240]"}}));
}

}  // namespace
}  // namespace lumo::test
