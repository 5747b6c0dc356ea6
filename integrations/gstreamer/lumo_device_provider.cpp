#include "integrations/gstreamer/lumo_device_provider.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "integrations/gstreamer/camera_description.h"
#include "integrations/gstreamer/lumo_device.h"
#include "integrations/gstreamer/plugged_cameras.h"

namespace {

// Often enough that a plug or unplug shows at once to a person; a poll only lists names.
constexpr std::chrono::milliseconds kPollInterval{250};

struct Watch {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
  GstDevice* listed = nullptr;  // the camera listed now; the poll thread's, or start's and stop's
  std::vector<std::string> unopenable;  // the names of the last probe that opened nothing
};

}  // namespace

struct _GstLumoDeviceProvider {
  GstDeviceProvider parent;
  Watch* watch;
};

G_DEFINE_TYPE(GstLumoDeviceProvider, gst_lumo_device_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

bool Contains(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The camera the controller opens now, or null (also while another holder has it open).
GstDevice* ProbeCamera(bool* busy) {
  std::optional<lumo::gst::CameraDescription> description = lumo::gst::DescribeCamera(busy);
  return description ? gst_lumo_device_new(*description) : nullptr;
}

// Brings the listed camera up to date with the names plugged now.
void Poll(GstLumoDeviceProvider* self) {
  Watch* w = self->watch;
  const std::vector<std::string> names = lumo::gst::PluggedCameras();
  if (w->listed != nullptr &&
      !Contains(names, gst_lumo_device_dos_name(GST_LUMO_DEVICE(w->listed)))) {
    gst_device_provider_device_remove(GST_DEVICE_PROVIDER(self), w->listed);
    gst_object_unref(w->listed);
    w->listed = nullptr;
  }
  if (w->listed != nullptr || names.empty() || names == w->unopenable) return;
  bool busy = false;
  GstDevice* device = ProbeCamera(&busy);
  if (device == nullptr) {
    // A camera in use is probed again next time; a set that opened nothing, once it changes.
    if (!busy) w->unopenable = names;
    return;
  }
  w->unopenable.clear();
  w->listed = GST_DEVICE(gst_object_ref(device));
  gst_device_provider_device_add(GST_DEVICE_PROVIDER(self), device);
}

void PollUntilStopped(GstLumoDeviceProvider* self) {
  Watch* w = self->watch;
  std::unique_lock lock(w->mutex);
  while (!w->wake.wait_for(lock, kPollInterval, [w] { return w->stopping; })) {
    lock.unlock();
    Poll(self);
    lock.lock();
  }
}

GList* Probe(GstDeviceProvider*) {
  bool busy = false;
  GstDevice* device = ProbeCamera(&busy);
  return device != nullptr ? g_list_append(nullptr, gst_object_ref_sink(device)) : nullptr;
}

gboolean Start(GstDeviceProvider* provider) {
  GstLumoDeviceProvider* self = GST_LUMO_DEVICE_PROVIDER(provider);
  Watch* w = self->watch;
  w->unopenable.clear();
  Poll(self);  // what is plugged now is listed when start returns
  w->stopping = false;
  w->thread = std::thread(PollUntilStopped, self);
  return TRUE;
}

void Stop(GstDeviceProvider* provider) {
  GstLumoDeviceProvider* self = GST_LUMO_DEVICE_PROVIDER(provider);
  Watch* w = self->watch;
  {
    std::lock_guard lock(w->mutex);
    w->stopping = true;
  }
  w->wake.notify_all();
  if (w->thread.joinable()) w->thread.join();
  if (w->listed != nullptr) {
    gst_device_provider_device_remove(provider, w->listed);
    gst_object_unref(w->listed);
    w->listed = nullptr;
  }
}

void Finalize(GObject* object) {
  delete GST_LUMO_DEVICE_PROVIDER(object)->watch;
  G_OBJECT_CLASS(gst_lumo_device_provider_parent_class)->finalize(object);
}

}  // namespace

static void gst_lumo_device_provider_class_init(GstLumoDeviceProviderClass* klass) {
  GstDeviceProviderClass* provider_class = GST_DEVICE_PROVIDER_CLASS(klass);
  provider_class->probe = Probe;
  provider_class->start = Start;
  provider_class->stop = Stop;
  G_OBJECT_CLASS(klass)->finalize = Finalize;
  gst_device_provider_class_set_static_metadata(
      provider_class, "Lumo camera provider", "Source/Video/Hardware",
      "Lists Lumo USB cameras and their plugging", "Lumo host software");
}

static void gst_lumo_device_provider_init(GstLumoDeviceProvider* self) { self->watch = new Watch; }
