// What one capture setup costs the camera: rendering a whole frame of each model.
#include <benchmark/benchmark.h>

#include <vector>

#include "hardware/camera_model.h"
#include "hardware/frame_renderer.h"
#include "hardware/frame_window.h"

namespace lumo::hardware {
namespace {

void RenderFullFrame(benchmark::State& state, const char* name, CaptureSetup setup) {
  CameraVariant variant{};
  // The model is dereferenced just below, so the name must be one the lookup knows.
  FindCameraVariant(name, &variant);
  FrameRenderer renderer(*variant.model, 1);
  const FrameWindow window = PlanWindow(*variant.model, setup);
  // Planned and allocated once, outside the timed loop, so the figure covers rendering alone.
  std::vector<uint8_t> frame(window.ImageBytes());
  uint32_t count = 0;
  for (auto _ : state) {
    // The count goes up with each call, so successive renders don't get identical arguments.
    benchmark::DoNotOptimize(renderer.Render(window, 300, count++, frame.data(), frame.size()));
    // Makes the compiler treat the pixels as read, so that it can't drop the writes to the buffer.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * window.ImageBytes());
}

BENCHMARK_CAPTURE(RenderFullFrame, L1_660x482, "sim:L1",
                  CaptureSetup{368, 112, 7, 1, 660, 482, {8, 0, 0}});
BENCHMARK_CAPTURE(RenderFullFrame, L1_binned_332x242, "sim:L1",
                  CaptureSetup{106, 112, 5, 1, 332, 242, {8, 0, 0}});
BENCHMARK_CAPTURE(RenderFullFrame, S1_325x242, "sim:S1",
                  CaptureSetup{191, 9, 8, 1, 331, 242, {0, 0, 0}});

}  // namespace
}  // namespace lumo::hardware

BENCHMARK_MAIN();
