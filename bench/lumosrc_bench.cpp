// lumosrc against the capture path lumocap drives, with the bus delivering at once: frames per
// second and processor time per frame. The element adds one copy per frame (the picture turned
// top line first into the pool's buffer) to what the controller itself costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <string>

#include "hardware/usb_bus.h"
#include "integrations/client/controller_binding.h"
#include "integrations/client/dib_picture.h"
#include "integrations/client/format_negotiation.h"
#include "integrations/gstreamer/gstreamer.h"
#include "platform/kernel/kernel_test_api.h"

namespace {

// Both benchmarks count 100 frames per iteration, so their counters can be compared directly.
constexpr int kFrames = 100;
constexpr int32_t kThreadPermission = 1;  // as lumocap and the element open the controller

// The process-wide clock adds up the processor time of all threads, so work done on GStreamer's
// streaming thread is counted as well. A reading of 2 s and 500000000 ns gives 2.5.
double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Settings and GStreamer's registry of our own, the bus fast, the build tree's plugin found.
void PrepareProcess() {
  // The static's initializer runs on the first call only, so each benchmark can call this without
  // booting the kernel or GStreamer twice.
  static const bool prepared = [] {
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // string literal.
    static char home[] = "/tmp/lumosrc-bench-XXXXXX";
    if (mkdtemp(home) != nullptr) {
      setenv("LUMO_HOME", home, 1);
      setenv("GST_REGISTRY", (std::string(home) + "/registry.bin").c_str(), 1);
    }
    // gst_init reads the registry and plugin paths from the environment, so they must be set
    // before it runs.
    setenv("GST_PLUGIN_PATH", LUMO_STAGE_DIR "/lib/gstreamer-1.0", 1);
    gst_init(nullptr, nullptr);
    lumo::kernel::BootKernel();
    lumo::kernel::KernelBus().SetPace(lumo::hardware::BusPace::kFast);
    return true;
  }();
  (void)prepared;
}

// Unplugging first leaves the named camera as the one on the bus, whatever the previous benchmark
// plugged in. "L1" becomes "sim:L1".
void PlugOnly(const char* camera) {
  lumo::kernel::UnplugAllCameras();
  lumo::kernel::PlugCamera(std::string("sim:") + camera);
}

// kIsRate divides the frames by the elapsed time. The processor figure is an average: 200 frames
// in 0.5 s give 2.5 ms each, and zero frames give 0 instead of a division by zero.
void Report(benchmark::State& state, double frames, double cpuSeconds) {
  state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_frame"] = frames > 0 ? cpuSeconds * 1000.0 / frames : 0;
}

// Indexed by the benchmark argument, so the DenseRange bounds at the end must stay within this
// array.
const char* const kCameras[] = {"L1", "S1", "S2"};

void BM_Lumosrc(benchmark::State& state) {
  PrepareProcess();
  PlugOnly(kCameras[state.range(0)]);
  const std::string description = "lumosrc num-buffers=" + std::to_string(kFrames) +
                                  " ! video/x-raw,format=BGR,width=352,height=288"
                                  " ! fakesink sync=false";
  double frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    if (pipeline == nullptr) {
      state.SkipWithError(error != nullptr ? error->message : "no pipeline");
      g_clear_error(&error);
      return;
    }
    // Parsing the pipeline stays out of the processor time, but it lies inside the timed loop and
    // so counts towards fps.
    const double start = ProcessSeconds();
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // The state change does not wait for the frames, so this blocks without a timeout until the
    // sink reports end of stream or some element reports an error.
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    // The type is read before the message is released, since the unref may free it.
    const bool finished = end != nullptr && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end != nullptr) gst_message_unref(end);
    // A pipeline must be back in the NULL state before its last reference goes. Doing it here also
    // puts the shutdown into the measured time.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    cpu += ProcessSeconds() - start;
    gst_object_unref(bus);
    gst_object_unref(pipeline);
    if (!finished) {
      state.SkipWithError("the pipeline stopped with an error");
      return;
    }
    frames += kFrames;
  }
  Report(state, frames, cpu);
}

// What lumocap does for each frame: CaptureFromDevice into its own DIB.
void BM_LumocapPath(benchmark::State& state) {
  PrepareProcess();
  PlugOnly(kCameras[state.range(0)]);
  std::string error;
  // Loaded on the first run and kept for all later cameras and iterations, so loading is not part
  // of the timed loop.
  static std::unique_ptr<lumo::capture::ControllerBinding> controller =
      lumo::capture::ControllerBinding::Load(&error);
  if (controller == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  lumo::capture::FormatRequest request;
  // Same size and depth as the BGR caps of the lumosrc pipeline, so both benchmarks handle equal
  // pictures.
  request.size = lumo::capture::PictureSize{352, 288, "CIF"};
  request.bits = 24;
  double frames = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessSeconds();
    // Opening, negotiating and closing are measured together with the frames, as starting and
    // stopping the pipeline is in the other benchmark.
    RECT rect{};
    if (controller->OpenPlugIn(&rect, kThreadPermission) == 0) {
      state.SkipWithError("no camera");
      return;
    }
    BITMAPINFOHEADER header{};
    lumo::capture::NegotiateFormat(*controller, request, &header);
    // Built from the header that negotiation filled in, so it has to follow NegotiateFormat. All
    // frames of the iteration land in this one picture.
    lumo::capture::DibPicture picture(header);
    for (int i = 0; i < kFrames; ++i) controller->CaptureFromDevice(picture.Pixels());
    controller->ClosePlugIn();
    cpu += ProcessSeconds() - start;
    frames += kFrames;
  }
  Report(state, frames, cpu);
}

}  // namespace

// Arguments 0 to 2 pick the camera from kCameras. Real time is the base for fps because much of
// the work runs on threads other than the one being timed.
BENCHMARK(BM_Lumosrc)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LumocapPath)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
