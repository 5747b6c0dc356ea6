#include "integrations/gstreamer/lumo_device_provider.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "integrations/client/camera_list.h"
#include "integrations/gstreamer/camera_description.h"
#include "integrations/gstreamer/lumo_device.h"

namespace {

// Often enough that a plug or unplug shows at once to a person; a poll only lists names.
constexpr std::chrono::milliseconds kPollInterval{250};

struct Watch {
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::thread thread;
  // By device number; the poll thread's, or start's and stop's.
  std::map<int, GstDevice*> listed;
  std::set<int> unopenable;  // probed and not opened; probed again once unplugged and back
};

}  // namespace

struct _GstLumoDeviceProvider {
  GstDeviceProvider parent;
  Watch* watch;
};

G_DEFINE_TYPE(GstLumoDeviceProvider, gst_lumo_device_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

bool Contains(const std::vector<int>& numbers, int number) {
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Camera `number` as it opens now, or null (also while another holder has the controller open).
GstDevice* ProbeCamera(int number, bool* busy) {
  std::optional<lumo::gst::CameraDescription> description = lumo::gst::DescribeCamera(number, busy);
  return description ? gst_lumo_device_new(*description) : nullptr;
}

void Unlist(GstLumoDeviceProvider* self, GstDevice* device) {
  gst_device_provider_device_remove(GST_DEVICE_PROVIDER(self), device);
  gst_object_unref(device);
}

// Brings the listed cameras up to date with the device numbers plugged now.
void Poll(GstLumoDeviceProvider* self) {
  Watch* w = self->watch;
  const std::vector<int> numbers = lumo::capture::PluggedDeviceNumbers();
  for (auto listed = w->listed.begin(); listed != w->listed.end();) {
    if (Contains(numbers, listed->first)) {
      ++listed;
    } else {
      Unlist(self, listed->second);
      listed = w->listed.erase(listed);
    }
  }
  std::erase_if(w->unopenable, [&](int number) { return !Contains(numbers, number); });
  for (int number : numbers) {
    if (w->listed.count(number) != 0 || w->unopenable.count(number) != 0) continue;
    bool busy = false;
    GstDevice* device = ProbeCamera(number, &busy);
    if (device == nullptr) {
      // A camera in use is probed again next time.
      if (!busy) w->unopenable.insert(number);
      continue;
    }
    w->listed[number] = GST_DEVICE(gst_object_ref(device));
    gst_device_provider_device_add(GST_DEVICE_PROVIDER(self), device);
  }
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
  GList* devices = nullptr;
  for (int number : lumo::capture::PluggedDeviceNumbers()) {
    bool busy = false;
    GstDevice* device = ProbeCamera(number, &busy);
    if (device != nullptr) devices = g_list_append(devices, gst_object_ref_sink(device));
  }
  return devices;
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
  for (const auto& [number, device] : w->listed) Unlist(self, device);
  w->listed.clear();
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
