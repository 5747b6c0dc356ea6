// The capture path end to end, from CaptureFromDevice down to the simulated camera: frames per
// second and processor time per frame with the bus delivering at once, and, with the bus at its
// real pace, the frame rate reached against the bus limit of the window (its packets at one per
// millisecond).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "hardware/simulated_camera.h"
#include "hardware/usb_bus.h"
#include "integrations/client/controller_binding.h"
#include "integrations/client/dib_picture.h"
#include "integrations/client/format_negotiation.h"
#include "platform/base/registry.h"
#include "platform/kernel/kernel_test_api.h"

namespace {

using lumo::capture::ControllerBinding;
using lumo::capture::DibPicture;

// The bus frames of one realtime measurement.
constexpr int kRealtimeFrames = 12;

// The L1 on its profile of true 640 x 480 windows, so that VGA and CIF are windows of their own
// (its default profile makes every size from one 400 x 300 window).
void ChooseTheL1VgaProfile() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const DWORD withoutFakeQvga = 0;
  RegSetValueExA(key, "fQ", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&withoutFakeQvga),
                 sizeof withoutFakeQvga);
  RegCloseKey(key);
}

ControllerBinding& Controller() {
  static std::unique_ptr<ControllerBinding> binding = [] {
    // Settings of our own, never the user's.
    static char home[] = "/tmp/lumo-capture-bench-XXXXXX";
    if (mkdtemp(home) != nullptr) setenv("LUMO_HOME", home, 1);
    ChooseTheL1VgaProfile();
    std::string error;
    auto loaded = ControllerBinding::Load(&error);
    if (!loaded) std::fprintf(stderr, "capture_bench: %s\n", error.c_str());
    return loaded;
  }();
  return *binding;
}

struct Window {
  const char* camera;
  int32_t width;
  int32_t height;
  lumo::capture::Zoom zoom;
};

// One camera plugged, the controller open with the window's format.
class CaptureSetup {
 public:
  CaptureSetup(const Window& window, int32_t threadPermission, lumo::hardware::BusPace pace) {
    lumo::kernel::BootKernel();
    lumo::kernel::UnplugAllCameras();
    lumo::kernel::KernelBus().SetPace(pace);
    port_ = lumo::kernel::PlugCamera(std::string("sim:") + window.camera);
    RECT rect{};
    open_ = Controller().OpenPlugIn(&rect, threadPermission) != 0;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = window.width;
    header.biHeight = window.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biClrImportant = lumo::capture::ControlWord(lumo::capture::Quality::kFast, window.zoom);
    accepted_ = open_ && Controller().CheckDestFormat(&header) != 0;
    Controller().GetDestFormat(&header);
    picture_ = std::make_unique<DibPicture>(header);
  }
  ~CaptureSetup() {
    if (open_) Controller().ClosePlugIn();
    lumo::kernel::KernelBus().SetPace(lumo::hardware::BusPace::kFast);
    lumo::kernel::UnplugAllCameras();
  }

  bool Ready() const { return accepted_; }
  void Capture() { Controller().CaptureFromDevice(picture_->Pixels()); }
  uint32_t FramesSent() const {
    auto camera = std::dynamic_pointer_cast<lumo::hardware::SimulatedCamera>(
        lumo::kernel::KernelBus().Device(port_));
    return camera ? camera->FramesCaptured() : 0;
  }
  // Frames per second the bus can carry for this window: its packets at one per millisecond.
  double BusLimit() const {
    CSVideoFormat format{};
    Controller().GetCSVideoFormat(&format);
    char report[512] = {};
    Controller().GetHardwareInfo(report, sizeof report);
    const char* line = std::strstr(report, "Packet size: ");
    const long packet = line != nullptr ? std::atol(line + std::strlen("Packet size: ")) : 0;
    if (packet <= 0) return 0;
    const long bytes = long{format.FrameWidth} * format.FrameHeight;
    return 1000.0 / double((bytes + packet - 1) / packet);
  }

 private:
  int port_ = -1;
  bool open_ = false;
  bool accepted_ = false;
  std::unique_ptr<DibPicture> picture_;
};

// Every call reads its own frame (single-thread mode), so each iteration is one camera frame.
void FastCapture(benchmark::State& state, Window window) {
  CaptureSetup setup(window, 0, lumo::hardware::BusPace::kFast);
  if (!setup.Ready()) {
    state.SkipWithError("the camera did not accept the format");
    return;
  }
  setup.Capture();
  for (auto _ : state) setup.Capture();
  state.SetItemsProcessed(state.iterations());
}

// Frames the camera actually sent per second of wall time, as a share of the bus limit.
void RealtimeCapture(benchmark::State& state, Window window, int32_t threadPermission) {
  CaptureSetup setup(window, threadPermission, lumo::hardware::BusPace::kRealtime);
  if (!setup.Ready()) {
    state.SkipWithError("the camera did not accept the format");
    return;
  }
  double fps = 0;
  for (auto _ : state) {
    // Timed between two moments at the same point of the frame cycle, just after the count of
    // frames sent has moved, so that the time holds whole frames only.
    setup.Capture();
    const uint32_t before = setup.FramesSent();
    while (setup.FramesSent() == before) setup.Capture();
    const uint32_t first = setup.FramesSent();
    const auto start = std::chrono::steady_clock::now();
    while (setup.FramesSent() < first + kRealtimeFrames) setup.Capture();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fps = (setup.FramesSent() - first) / seconds;
  }
  const double limit = setup.BusLimit();
  state.counters["fps"] = fps;
  state.counters["bus_limit_fps"] = limit;
  state.counters["of_bus_limit"] = limit > 0 ? fps / limit : 0;
}

constexpr Window kL1Vga{"L1", 640, 480, lumo::capture::Zoom::kIn};
constexpr Window kL1Cif{"L1", 352, 288, lumo::capture::Zoom::kIn};
constexpr Window kS1Qvga{"S1", 320, 240, lumo::capture::Zoom::kIn};

BENCHMARK_CAPTURE(FastCapture, L1_VGA, kL1Vga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastCapture, L1_CIF, kL1Cif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastCapture, S1_QVGA, kS1Qvga)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(RealtimeCapture, L1_VGA_single, kL1Vga, 0)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RealtimeCapture, L1_VGA_multi, kL1Vga, 1)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RealtimeCapture, L1_CIF_single, kL1Cif, 0)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RealtimeCapture, L1_CIF_multi, kL1Cif, 1)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RealtimeCapture, S1_QVGA_single, kS1Qvga, 0)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(RealtimeCapture, S1_QVGA_multi, kS1Qvga, 1)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
