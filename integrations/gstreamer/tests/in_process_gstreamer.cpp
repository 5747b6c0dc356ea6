/*
 * Initialises GStreamer on the first call and looks up the lumosrc factory once; the static keeps
 * that answer for later calls.
 */
#include "integrations/gstreamer/tests/in_process_gstreamer.h"

#include "integrations/gstreamer/gstreamer.h"

namespace lumo::test {

bool StartGStreamer() {
  static const bool started = [] {
    gst_init(nullptr, nullptr);
    GstElementFactory* factory = gst_element_factory_find("lumosrc");
    if (factory == nullptr) return false;
    gst_object_unref(factory);
    return true;
  }();
  return started;
}

}  // namespace lumo::test
