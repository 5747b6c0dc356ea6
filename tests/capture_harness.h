// What the end-to-end tests share: the controller bound as lumocap binds it, simulated cameras
// plugged for the life of a scope, an open controller, the settings in the registry, and an
// independent measurement of the brightness the automatic exposure regulates.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "integrations/client/controller_binding.h"
#include "integrations/client/dib_picture.h"

namespace lumo::test {

// The controller and colour libraries, loaded once for the whole test process.
capture::ControllerBinding& Controller();

// A simulated model and the thread permission the controller is opened with (1 lets the
// transport run its reader thread).
struct CameraMode {
  const char* model;
  int32_t threadPermission;
};
// Every simulated model, in single- and in multi-thread mode.
std::vector<CameraMode> AllCameraModes();
std::string CameraModeName(const testing::TestParamInfo<CameraMode>& info);

// One simulated camera on an otherwise empty bus, by model name ("L1", "S1", "S2").
class PluggedCamera {
 public:
  explicit PluggedCamera(const std::string& model);
  ~PluggedCamera();
  PluggedCamera(const PluggedCamera&) = delete;
  PluggedCamera& operator=(const PluggedCamera&) = delete;

  void Unplug();
  void Replug();
  // Camera setups started since it was plugged (each is one frame sent).
  uint32_t FramesSent() const;

 private:
  std::string name_;
  int port_ = -1;
};

// The controller open from construction to destruction.
class OpenController {
 public:
  explicit OpenController(int32_t threadPermission);
  ~OpenController();
  OpenController(const OpenController&) = delete;
  OpenController& operator=(const OpenController&) = delete;

  bool IsOpen() const { return open_; }
  const RECT& PictureRect() const { return rect_; }
  int32_t Close();

 private:
  bool open_ = false;
  RECT rect_{};
};

// A destination header of the given size and depth, with an optional control word.
BITMAPINFOHEADER DestinationHeader(int32_t width, int32_t height, uint16_t bits,
                                   DWORD controlWord = 0);

struct PictureSize {
  int32_t width;
  int32_t height;
  bool operator==(const PictureSize&) const = default;
};
// The output sizes the open camera offers, as a client lists them.
std::vector<PictureSize> OfferedSizes();

CSVideoSource CurrentSource();
CSVideoFormat CurrentFormat();
// Hands the colour separation a new source record, as the Video Source dialog does.
void ChangeSource(const CSVideoSource& source);

// Settings under HKEY_CURRENT_USER\SOFTWARE\Orvik\Lumo (and its "USB" subkey for the transport).
void StoreNumber(const char* name, DWORD value, const char* subKey = nullptr);
void StoreText(const char* name, const char* text);
std::optional<DWORD> StoredNumber(const char* name);

// The brightness above black that the automatic exposure measures on a raw frame of `format`:
// the mean of a sparse grid of samples of the four mosaic phases less the black level.
int RawBrightness(const uint8_t* frame, const CSVideoFormat& format);
// One raw frame at the current exposure, and its brightness.
int MeasureRawBrightness();

// The built-in target of the automatic exposure.
constexpr int kBuiltInTarget = 70;
// The exposure's dead band: ratios of target to brightness strictly between 0.9 and 1.1 count as
// on target.
bool InDeadBand(int brightness, int target);
// The same for a brightness measured on another frame than the ones the exposure settled on: the
// scene has moved and the sensor noise is new, which shifts it by up to two levels.
bool InDeadBandOnAnotherFrame(int brightness, int target);
// The brightness the settled exposure gives, measured on a fresh raw frame after reopening with
// the stored exposure in single-thread mode, where every frame is read on request. The reopened
// controller must start from `stored`.
int BrightnessAtStoredExposure(uint16_t storedShutter, uint16_t storedGain);

struct ChannelMeans {
  double r;
  double g;
  double b;
};
// Mean colour over a rectangle given as fractions of the picture (left, top, right, bottom).
ChannelMeans MeanColour(const capture::DibPicture& picture, double left, double top, double right,
                        double bottom);

struct ExposureTrace {
  std::vector<uint16_t> shutter;
  std::vector<uint16_t> gain;
  // True when the last `frames` entries are all equal.
  bool UnchangedOver(size_t frames) const;
};

// Asks for frames at the camera's pace, as a video client does. With the transport's reader
// thread running, a request that finds no new frame gets the previous one again; so each request
// waits until the camera has sent a frame since the last one; the first asks twice, once to set
// the reader going.
class PacedCapture {
 public:
  explicit PacedCapture(const PluggedCamera& camera);
  // One frame into `destination`; false when the camera sent nothing for a long time.
  bool Capture(uint8_t* destination);
  // `frames` frames into `picture`, with the Shutter and Gain after each.
  ExposureTrace CaptureFrames(capture::DibPicture& picture, int frames);
  // Frames into `picture` until Shutter and Gain have stayed the same over `settledFrames`, or
  // `mostFrames` have been captured; the trace tells which.
  ExposureTrace CaptureUntilSettled(capture::DibPicture& picture, size_t settledFrames,
                                    size_t mostFrames);

 private:
  void CaptureInto(capture::DibPicture& picture, ExposureTrace& trace);

  const PluggedCamera& camera_;
  const bool readerThread_;
  bool first_ = true;
  uint32_t seen_ = 0;
};

}  // namespace lumo::test
