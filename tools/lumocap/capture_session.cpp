#include "tools/lumocap/capture_session.h"

#include <chrono>
#include <cstdlib>
#include <memory>

#include "integrations/client/controller_binding.h"
#include "integrations/client/dib_picture.h"
#include "integrations/client/format_negotiation.h"
#include "tools/lumocap/output_folder.h"
#include "tools/lumocap/picture_saver.h"
#include "tools/lumocap/progress_line.h"

namespace lumo::capture {

namespace {

// What the bridge asks for: the transport may run its reader thread.
constexpr int32_t kThreadPermission = 1;

const char* ColourFormatName(uint16_t colourFormat) {
  constexpr const char* kNames[] = {"GRAY8", "FAST16", "STILL16", "FAST24", "STILL24"};
  return colourFormat < std::size(kNames) ? kNames[colourFormat] : "other";
}

// Closes the controller on every way out of the run.
class OpenController {
 public:
  explicit OpenController(const ControllerBinding& controller) : controller_(controller) {
    RECT picture{};
    open_ = controller_.OpenPlugIn(&picture, kThreadPermission) != 0;
  }
  ~OpenController() { Close(); }
  OpenController(const OpenController&) = delete;
  OpenController& operator=(const OpenController&) = delete;

  bool IsOpen() const { return open_; }
  void Close() {
    if (open_) controller_.ClosePlugIn();
    open_ = false;
  }

 private:
  const ControllerBinding& controller_;
  bool open_ = false;
};

std::string PluggedCamera() {
  const char* bus = std::getenv("LUMO_USB");
  return bus != nullptr && *bus != '\0' ? bus : "sim:L1";
}

}  // namespace

std::optional<CaptureReport> RunCapture(const CaptureOptions& options,
                                        const std::atomic<bool>& stop, std::string* error) {
  OutputFolder folder;
  if (options.save != SaveMode::kNone) {
    if (*error = folder.Prepare(options.outDir); !error->empty()) return std::nullopt;
  }
  std::unique_ptr<ControllerBinding> controller = ControllerBinding::Load(error);
  if (!controller) return std::nullopt;

  CaptureReport report;
  report.camera = PluggedCamera();
  report.framesRequested = options.frames;
  OpenController open(*controller);
  if (!open.IsOpen()) {
    *error = "no camera found (LUMO_USB=" + report.camera + ")";
    return std::nullopt;
  }
  report.identity = IdentifyCamera(*controller);

  BITMAPINFOHEADER header{};
  if (*error = NegotiateFormat(*controller, options, &header); !error->empty()) {
    return std::nullopt;
  }
  CSVideoFormat format{};
  controller->GetCSVideoFormat(&format);
  report.width = header.biWidth;
  report.height = header.biHeight;
  report.bits = header.biBitCount;
  report.colourFormat = ColourFormatName(format.ColorFormat);
  report.zoomIn = format.Zoom != 0;

  DibPicture picture(header);
  PictureSaver saver(options.outDir, options.png, options.bmp);
  ProgressLine progress(stderr, options.frames);
  ExposureHistory exposure(CurrentExposure(*controller));
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 1; frame <= options.frames && !stop.load(); ++frame) {
    if (controller->CaptureFromDevice(picture.Pixels()) == 0) {
      progress.Finish();
      *error = "the capture failed at frame " + std::to_string(frame);
      return std::nullopt;
    }
    exposure.Add(CurrentExposure(*controller));
    report.frames = frame;
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.fps = report.seconds > 0 ? frame / report.seconds : 0;
    progress.Update(frame, report.fps);
    if (options.save == SaveMode::kAll) {
      if (*error = saver.Save(picture, frame); !error->empty()) {
        progress.Finish();
        return std::nullopt;
      }
    }
  }
  progress.Finish();
  open.Close();

  report.interrupted = report.frames < options.frames;
  report.exposure = exposure.Current();
  report.settled = exposure.Settled();
  report.brightness = report.frames > 0 ? picture.MeanLuminance() : 0;
  if (options.save == SaveMode::kLast && report.frames > 0) {
    if (*error = saver.Save(picture, report.frames); !error->empty()) return std::nullopt;
  }
  report.saved = saver.Saved();
  folder.Keep();
  return report;
}

}  // namespace lumo::capture
