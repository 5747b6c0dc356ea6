// lumosrc inside the test, through GstHarness: the properties act on the next frames, every
// buffer is a new frame with a later timestamp, an unplugged camera ends the stream with an
// error, and a second element on the camera is told that it is in use.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "integrations/gstreamer/tests/gst_harness.h"
#include "integrations/gstreamer/tests/in_process_gstreamer.h"
#include "tests/capture_harness.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

constexpr const char* kCaps = "video/x-raw,format=BGR,width=320,height=240";
constexpr int kSettleBuffers = 30;
// With the reader thread a frame may already be under way with the old settings.
constexpr int kBuffersToTakeEffect = 4;

// A failed ASSERT returns from the test body at once, so teardown is left to the destructor.
struct HarnessDeleter {
  void operator()(GstHarness* h) const { gst_harness_teardown(h); }
};
using Harness = std::unique_ptr<GstHarness, HarnessDeleter>;

struct BufferDeleter {
  void operator()(GstBuffer* b) const { gst_buffer_unref(b); }
};
using Buffer = std::unique_ptr<GstBuffer, BufferDeleter>;

// A bus is a GstObject and a buffer is not, hence the different unref calls.
struct BusDeleter {
  void operator()(GstBus* b) const { gst_object_unref(b); }
};
using Bus = std::unique_ptr<GstBus, BusDeleter>;

// Starts lumosrc in a harness, whose default test clock moves only when told to; the system clock
// lets the source run in real time. The bus is attached before playing, so that an error posted
// while starting reaches it too.
Harness PlayingSource(GstBus* bus) {
  Harness h(gst_harness_new("lumosrc"));
  gst_harness_use_systemclock(h.get());
  if (bus != nullptr) gst_element_set_bus(h->element, bus);
  gst_harness_set_sink_caps_str(h.get(), kCaps);
  gst_harness_play(h.get());
  return h;
}

// Mean over all bytes, 0 to 255, or -1 when the buffer cannot be mapped. A line of kCaps is 320 *
// 3 = 960 bytes, a multiple of 4, so no padding is averaged in.
double MeanByte(GstBuffer* buffer) {
  GstMapInfo map;
  if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return -1;
  double sum = 0;
  for (gsize i = 0; i < map.size; ++i) sum += map.data[i];
  const double mean = sum / static_cast<double>(map.size);
  gst_buffer_unmap(buffer, &map);
  return mean;
}

bool SamePixels(GstBuffer* a, GstBuffer* b) {
  GstMapInfo ma;
  GstMapInfo mb;
  gst_buffer_map(a, &ma, GST_MAP_READ);
  gst_buffer_map(b, &mb, GST_MAP_READ);
  // The sizes are compared first, so memcmp never reads past the shorter buffer.
  const bool same = ma.size == mb.size && std::memcmp(ma.data, mb.data, ma.size) == 0;
  gst_buffer_unmap(a, &ma);
  gst_buffer_unmap(b, &mb);
  return same;
}

// Pulls `count` buffers, checking that each is a new frame after the one before.
Buffer PullNewFrames(GstHarness* h, int count) {
  Buffer last;
  for (int i = 0; i < count; ++i) {
    Buffer next(gst_harness_pull(h));
    EXPECT_NE(next, nullptr) << "buffer " << i;
    // A pull that times out gives null. The last good buffer is then returned, so the caller gets
    // null only when the very first pull failed.
    if (next == nullptr) return last;
    EXPECT_TRUE(GST_BUFFER_PTS_IS_VALID(next.get()));
    // The first buffer has no predecessor: a call with a count of 1 checks only that a buffer came
    // and has a timestamp.
    if (last != nullptr) {
      EXPECT_GT(GST_BUFFER_PTS(next.get()), GST_BUFFER_PTS(last.get())) << "buffer " << i;
      EXPECT_FALSE(SamePixels(next.get(), last.get())) << "buffer " << i << " repeats a frame";
    }
    last = std::move(next);
  }
  return last;
}

// home_ is built before SetUp runs and outlives whatever a test body declares. A failed ASSERT in
// SetUp keeps the body from running.
class LumosrcHarness : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartGStreamer()); }
  ScopedLumoHome home_;
};

TEST_F(LumosrcHarness, AManualShutterDarkensTheNextFrames) {
  // Declared before the harness and so destroyed after it: the element is torn down while the
  // camera object still exists.
  PluggedCamera camera("L1");
  Harness h = PlayingSource(nullptr);
  const Buffer settled = PullNewFrames(h.get(), kSettleBuffers);
  ASSERT_NE(settled, nullptr);
  const double before = MeanByte(settled.get());

  guint shortest = 0;
  // g_object_set applies the properties in the order given, so automatic exposure is off before
  // the shutter value arrives.
  g_object_set(h->element, "auto-exposure", FALSE, "shutter", shortest, nullptr);
  const Buffer dark = PullNewFrames(h.get(), kBuffersToTakeEffect);
  ASSERT_NE(dark, nullptr);
  // Only the last of the pulled buffers is judged. With a settled mean of 100 it has to be below
  // 60.
  EXPECT_LT(MeanByte(dark.get()), before * 0.6) << "before " << before;

  // Starts as TRUE, so the check below cannot pass unless g_object_get really wrote FALSE.
  gboolean autoExposure = TRUE;
  guint shutter = 0;
  guint minimum = 0;
  g_object_get(h->element, "auto-exposure", &autoExposure, "shutter", &shutter, nullptr);
  EXPECT_FALSE(autoExposure);
  // The camera's shortest setting, which the request was held to.
  minimum = CurrentSource().ShutterMin;
  EXPECT_EQ(shutter, minimum);
}

TEST_F(LumosrcHarness, TheColourBalanceBrightnessSetsTheExposureTarget) {
  PluggedCamera camera("S1");
  Harness h = PlayingSource(nullptr);
  PullNewFrames(h.get(), 2);
  GstColorBalance* balance = GST_COLOR_BALANCE(h->element);
  // The list and its channels belong to the element, so nothing here is freed.
  const GList* channels = gst_color_balance_list_channels(balance);
  ASSERT_NE(channels, nullptr);
  auto* brightness = GST_COLOR_BALANCE_CHANNEL(channels->data);
  EXPECT_STREQ(brightness->label, "BRIGHTNESS");
  gst_color_balance_set_value(balance, brightness, 90);
  // The change reaches the colour separation before the next frame is captured; the harness may
  // still hold frames captured before it.
  constexpr int kQueuedFramesAtMost = 300;
  // Pulls one frame at a time and stops as soon as the controller shows the new mode; if it never
  // does, the loop ends after 300 frames and the checks below fail.
  for (int i = 0; i < kQueuedFramesAtMost && CurrentSource().IrisMode != 2; ++i) {
    PullNewFrames(h.get(), 1);
  }
  EXPECT_EQ(gst_color_balance_get_value(balance, brightness), 90);
  EXPECT_EQ(CurrentSource().IrisMode, 2) << "automatic, towards the brightness";
  EXPECT_EQ(CurrentSource().Brightness, 90);
}

struct UnplugCase {
  const char* name;
  DWORD transMode;  // 1: the transport's reader thread runs
};

class UnplugMidStream : public LumosrcHarness, public testing::WithParamInterface<UnplugCase> {};

TEST_P(UnplugMidStream, PostsAnErrorAndEndsTheStream) {
  // Stored before PlayingSource starts the element, so that the mode is in place when the camera
  // is opened.
  StoreNumber("TransMode", GetParam().transMode, "USB");
  PluggedCamera camera("L1");
  Bus bus(gst_bus_new());
  Harness h = PlayingSource(bus.get());
  PullNewFrames(h.get(), 3);
  camera.Unplug();

  GstBuffer* buffer = nullptr;
  int after = 0;
  // At the end of the stream the call gives a null buffer. Until then each buffer is released and
  // counted, including those that were queued before the unplug.
  while (gst_harness_pull_until_eos(h.get(), &buffer) && buffer != nullptr) {
    gst_buffer_unref(buffer);
    ++after;
  }
  EXPECT_EQ(buffer, nullptr) << "the stream ended without end-of-stream";
  EXPECT_LE(after, 2) << "frames kept coming after the unplug";

  // This does not wait, so the error must be on the bus by the time the loop has ended. Messages
  // ahead of it, such as state changes, are dropped.
  GstMessage* message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR);
  ASSERT_NE(message, nullptr);
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  EXPECT_TRUE(g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ));
  EXPECT_NE(std::string(error->message).find("unplugged"), std::string::npos) << error->message;
  g_error_free(error);
  gst_message_unref(message);
  // The element holds its own reference to the bus; clearing it here gives that reference up
  // before the harness is torn down.
  gst_element_set_bus(h->element, nullptr);
}

INSTANTIATE_TEST_SUITE_P(BothTransportModes, UnplugMidStream,
                         testing::Values(UnplugCase{"HiSpeed", 1}, UnplugCase{"SingleThread", 0}),
                         [](const testing::TestParamInfo<UnplugCase>& info) {
                           // Becomes the end of the test's name, as in
                           // PostsAnErrorAndEndsTheStream/HiSpeed, so it may hold only letters,
                           // digits and underscores.
                           return std::string(info.param.name);
                         });

TEST_F(LumosrcHarness, ASecondElementIsToldTheCameraIsInUse) {
  PluggedCamera camera("S2");
  Harness first = PlayingSource(nullptr);
  ASSERT_NE(PullNewFrames(first.get(), 1), nullptr);

  // Made without a harness, because its start is expected to fail and its state changes are made
  // by hand.
  GstElement* second = gst_element_factory_make("lumosrc", nullptr);
  Bus bus(gst_bus_new());
  gst_element_set_bus(second, bus.get());
  EXPECT_EQ(gst_element_set_state(second, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
  GstMessage* message = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR);
  ASSERT_NE(message, nullptr);
  GError* error = nullptr;
  gst_message_parse_error(message, &error, nullptr);
  EXPECT_TRUE(g_error_matches(error, GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY));
  EXPECT_NE(std::string(error->message).find("already in use"), std::string::npos)
      << error->message;
  g_error_free(error);
  gst_message_unref(message);
  gst_element_set_state(second, GST_STATE_NULL);

  // The first is still streaming; once it is gone the camera is free again.
  EXPECT_NE(PullNewFrames(first.get(), 2), nullptr);
  // Tearing the harness down stops the first element, which has to give the camera up before the
  // second tries again.
  first.reset();
  // Compared with FAILURE, since a state change that works may also answer ASYNC or NO_PREROLL.
  EXPECT_NE(gst_element_set_state(second, GST_STATE_PAUSED), GST_STATE_CHANGE_FAILURE);
  // An element has to be back in the NULL state before its last reference is dropped.
  gst_element_set_state(second, GST_STATE_NULL);
  gst_element_set_bus(second, nullptr);
  gst_object_unref(second);
}

}  // namespace
}  // namespace lumo::test
