/*
 * Gives the end-to-end tests one process-wide controller, simulated cameras and open controllers
 * tied to a scope, access to the stored settings, and measurements on raw frames and finished
 * pictures. A test normally plugs a camera first, then opens the controller, and only then builds
 * a PacedCapture, which asks the open controller how it reads frames. Each captured frame adds one
 * Shutter and one Gain entry to an ExposureTrace, from which the tests judge whether the exposure
 * has settled. The controller is shared state, so the scope objects must nest, and what one of
 * them changes is seen by all the others.
 */
#include "tests/capture_harness.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "integrations/client/offered_sizes.h"
#include "platform/base/modules.h"
#include "platform/base/registry.h"
#include "platform/kernel/kernel_test_api.h"
#include "tests/support/camera_frames.h"

namespace lumo::test {

namespace {

constexpr const char* kSettingsKey = "SOFTWARE\\Orvik\\Lumo";
// Room for one packet behind a raw frame, as the controller itself keeps.
constexpr size_t kPacketReserve = 2048;

// Creates the key when it is absent and opens it otherwise. The caller owns the handle and must
// close it.
HKEY CreateSettingsKey(const char* subKey) {
  std::string path = kSettingsKey;
  if (subKey != nullptr) path += std::string("\\") + subKey;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot create " + path);
  }
  return key;
}

}  // namespace

// Loaded on the first call. A failed load throws out of the static's initialiser, which leaves it
// uninitialised, so the next call tries again.
capture::ControllerBinding& Controller() {
  static const std::unique_ptr<capture::ControllerBinding> binding = [] {
    std::string error;
    auto loaded = capture::ControllerBinding::Load(&error);
    if (!loaded) throw std::runtime_error(error);
    return loaded;
  }();
  return *binding;
}

std::vector<CameraMode> AllCameraModes() {
  std::vector<CameraMode> modes;
  for (const char* model : {"L1", "S1", "S2"}) {
    for (int32_t permission : {0, 1}) modes.push_back({model, permission});
  }
  return modes;
}

// googletest accepts only letters, digits and underscores here and needs each name to be unique,
// as in "S1_multi".
std::string CameraModeName(const testing::TestParamInfo<CameraMode>& info) {
  return std::string(info.param.model) + (info.param.threadPermission == 1 ? "_multi" : "_single");
}

// The kernel is booted before its bus is touched, and cameras left by an earlier test are removed.
// A second PluggedCamera would therefore unplug the first.
PluggedCamera::PluggedCamera(const std::string& model) : name_("sim:" + model) {
  kernel::BootKernel();
  kernel::UnplugAllCameras();
  Replug();
}

PluggedCamera::~PluggedCamera() { Unplug(); }

// Resetting the port makes a second call harmless, so the destructor can follow an explicit
// Unplug.
void PluggedCamera::Unplug() {
  if (port_ >= 0) kernel::UnplugCamera(port_);
  port_ = -1;
}

void PluggedCamera::Replug() {
  if (port_ < 0) port_ = kernel::PlugCamera(name_);
  if (port_ < 0) throw std::runtime_error("cannot plug " + name_);
}

uint32_t PluggedCamera::FramesSent() const { return CameraFramesBegun(port_); }

OpenController::OpenController(int32_t threadPermission) {
  open_ = Controller().OpenPlugIn(&rect_, threadPermission) != 0;
}

OpenController::~OpenController() { Close(); }

// Returns 0 without calling the controller when it is not open, so the destructor does not close
// again after an explicit Close.
int32_t OpenController::Close() {
  const int32_t result = open_ ? Controller().ClosePlugIn() : 0;
  open_ = false;
  return result;
}

BITMAPINFOHEADER DestinationHeader(int32_t width, int32_t height, uint16_t bits,
                                   DWORD controlWord) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biClrImportant = controlWord;
  return header;
}

std::vector<PictureSize> OfferedSizes() {
  std::vector<PictureSize> sizes;
  for (const capture::PictureSize& size : capture::OfferedSizes(Controller())) {
    sizes.push_back({size.width, size.height});
  }
  return sizes;
}

CSVideoSource CurrentSource() {
  CSVideoSource source{};
  Controller().GetCSVideoSource(&source);
  return source;
}

CSVideoFormat CurrentFormat() {
  CSVideoFormat format{};
  Controller().GetCSVideoFormat(&format);
  return format;
}

void ChangeSource(const CSVideoSource& source) {
  using SetSource = decltype(&::SetCSVideoSource);
  Controller();  // LUMOCLR comes with it
  static const auto setSource = reinterpret_cast<SetSource>(
      GetProcAddress(GetModuleHandleA("LUMOCLR.DLL"), "SetCSVideoSource"));
  // A failed ASSERT leaves only this function; the calling test runs on.
  ASSERT_NE(setSource, nullptr);
  ASSERT_EQ(setSource(&source), 1);
}

void StoreNumber(const char* name, DWORD value, const char* subKey) {
  HKEY key = CreateSettingsKey(subKey);
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
}

void StoreText(const char* name, const char* text) {
  HKEY key = CreateSettingsKey(nullptr);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>(std::strlen(text)));
  RegCloseKey(key);
}

// Gives nullopt when the key or the value is missing, when the value does not fit a DWORD, and
// when it has another type.
std::optional<DWORD> StoredNumber(const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  DWORD value = 0;
  DWORD type = 0;
  DWORD size = sizeof value;
  const LONG status =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_DWORD) return std::nullopt;
  return value;
}

// Works in eighths of a level. Four phase means of 90 over a black level of 16 give 2 * 360 - 128
// = 592, and 592 >> 3 = 74. The active width must be at least 20, or the step becomes 0, and the
// height at least two steps, or the divisor does.
int RawBrightness(const uint8_t* frame, const CSVideoFormat& f) {
  auto sample = [&](int y, int x) { return int{frame[size_t(y) * f.FrameWidth + x]}; };
  int64_t black = 0;
  for (int y = f.ActiveTop; y <= f.ActiveBottom - 2; ++y) black += sample(y, f.BlackColumn);
  const int64_t black8 = black * 8 / (f.ActiveHeight - 1);
  // An even step keeps each of the four sums on a single mosaic phase. For a 640 x 480 active area
  // it is 64, which samples 9 columns and 7 rows, while the divisor below is 9 * 6 = 54.
  const int step = (f.ActiveWidth / 10) & ~1;
  int64_t sums[4] = {};
  for (int y = f.ActiveTop + step; y < f.ActiveBottom; y += step) {
    for (int x = f.ActiveLeft + step; x < f.ActiveRight; x += step) {
      sums[0] += sample(y, x);
      sums[1] += sample(y, x + 1);
      sums[2] += sample(y + 1, x);
      sums[3] += sample(y + 1, x + 1);
    }
  }
  // The means divide by whole steps per side less one, not by the samples taken: fewer than the
  // positions sampled when a side is not a whole number of steps, as the exposure's target
  // assumes.
  const int64_t n = int64_t{f.ActiveWidth / step - 1} * (f.ActiveHeight / step - 1);
  int64_t means = 0;
  for (int64_t sum : sums) means += sum / n;
  return static_cast<int>((2 * means - black8) >> 3);
}

int MeasureRawBrightness() {
  const CSVideoFormat format = CurrentFormat();
  std::vector<uint8_t> frame(size_t(format.FrameWidth) * format.FrameHeight + kPacketReserve);
  Controller().GetOneFrameFromDevice(frame.data());
  // The format is read again after the frame, so the samples are located by the layout in force
  // once it has arrived.
  return RawBrightness(frame.data(), CurrentFormat());
}

// For a target of 70 this accepts 64 (ratio 1.094) to 77 (0.909) and rejects 63 and 78. A
// brightness of 0 or less counts as 1, which avoids dividing by zero.
bool InDeadBand(int brightness, int target) {
  const double ratio = double(target) / std::max(brightness, 1);
  return ratio > 0.9 && ratio < 1.1;
}

// Passes if any shift within the motion lands in the band, so for a target of 70 it accepts 62 to
// 79.
bool InDeadBandOnAnotherFrame(int brightness, int target) {
  constexpr int kSceneMotion = 2;
  for (int moved = -kSceneMotion; moved <= kSceneMotion; ++moved) {
    if (InDeadBand(brightness + moved, target)) return true;
  }
  return false;
}

// Opens the shared controller itself and closes it on return, so the caller's own OpenController
// must have ended first. The source is read before a frame is requested, so it shows the starting
// exposure.
int BrightnessAtStoredExposure(uint16_t storedShutter, uint16_t storedGain) {
  OpenController reopened(0);
  EXPECT_TRUE(reopened.IsOpen());
  const CSVideoSource start = CurrentSource();
  EXPECT_EQ(start.Shutter, storedShutter) << "the next open does not start from the stored shutter";
  EXPECT_EQ(start.Gain, storedGain) << "the next open does not start from the stored gain";
  return MeasureRawBrightness();
}

// Edges are truncated to whole pixels, and the right and bottom ones are excluded: 0.11 to 0.27 of
// 320 columns covers 35 to 85. The rectangle must hold at least one pixel, as the sums are divided
// by its area.
ChannelMeans MeanColour(const capture::DibPicture& picture, double left, double top, double right,
                        double bottom) {
  const int x0 = static_cast<int>(left * picture.Width());
  const int x1 = static_cast<int>(right * picture.Width());
  const int y0 = static_cast<int>(top * picture.Height());
  const int y1 = static_cast<int>(bottom * picture.Height());
  double r = 0, g = 0, b = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const capture::Rgb p = picture.At(x, y);
      r += p.r;
      g += p.g;
      b += p.b;
    }
  }
  const double count = double(x1 - x0) * (y1 - y0);
  return {r / count, g / count, b / count};
}

// Comparing with the last entry is enough to show that all are equal. Too short a trace, or a
// count of 0, is not settled.
bool ExposureTrace::UnchangedOver(size_t frames) const {
  if (shutter.size() < frames || frames == 0) return false;
  for (size_t i = shutter.size() - frames; i < shutter.size(); ++i) {
    if (shutter[i] != shutter.back() || gain[i] != gain.back()) return false;
  }
  return true;
}

namespace {

bool ReaderThreadRunning() {
  int32_t multiThread = 0;
  return Controller().TransDLLSystemInfo(2, &multiThread) != 0 && multiThread == 1;
}

constexpr auto kFrameTimeout = std::chrono::seconds(5);

}  // namespace

// The mode is asked once and then kept, so build this after the controller is open and make a new
// one after reopening in another mode. The camera is held by reference and must outlive it.
PacedCapture::PacedCapture(const PluggedCamera& camera)
    : camera_(camera), readerThread_(ReaderThreadRunning()) {}

bool PacedCapture::Capture(uint8_t* destination) {
  if (!readerThread_) return Controller().CaptureFromDevice(destination) == 1;
  if (first_) {
    first_ = false;
    // The first request sets the reader going and may come back before it has read anything;
    // the next, once the camera has begun a frame, gets that frame.
    seen_ = camera_.FramesSent();
    if (Controller().CaptureFromDevice(destination) != 1) return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + kFrameTimeout;
  // Any difference ends the wait, so a count that starts over does too.
  while (camera_.FramesSent() == seen_) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Skips to the newest count instead of catching up: if 7 was seen and the camera is at 10, one
  // request is made and the next wait ends at 11. Reading it before the request lets a frame begun
  // meanwhile count for the next call.
  seen_ = camera_.FramesSent();
  return Controller().CaptureFromDevice(destination) == 1;
}

// A failed capture is reported but still adds an entry, so the loops below always advance towards
// their limit.
void PacedCapture::CaptureInto(capture::DibPicture& picture, ExposureTrace& trace) {
  EXPECT_TRUE(Capture(picture.Pixels())) << "frame " << trace.shutter.size() + 1;
  const CSVideoSource source = CurrentSource();
  trace.shutter.push_back(source.Shutter);
  trace.gain.push_back(source.Gain);
}

ExposureTrace PacedCapture::CaptureFrames(capture::DibPicture& picture, int frames) {
  ExposureTrace trace;
  for (int i = 0; i < frames; ++i) CaptureInto(picture, trace);
  return trace;
}

// The trace is tested before each capture, so at least `settledFrames` frames are taken unless
// `mostFrames` is smaller. A `settledFrames` of 0 never counts as settled and runs to the limit.
ExposureTrace PacedCapture::CaptureUntilSettled(capture::DibPicture& picture, size_t settledFrames,
                                                size_t mostFrames) {
  ExposureTrace trace;
  while (!trace.UnchangedOver(settledFrames) && trace.shutter.size() < mostFrames) {
    CaptureInto(picture, trace);
  }
  return trace;
}

}  // namespace lumo::test
