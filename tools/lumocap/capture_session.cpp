/*
 * Carries out one run in a fixed order: plan the output and prepare its folders, load the
 * controller, open the camera, agree on the format, apply the controls, warm up, capture, save and
 * report. The output is checked before the camera is touched, so a bad name or a taken file ends
 * the run early. Warm-up and capture share one frame stream and one exposure history. Errors
 * travel as strings, empty for success; a failure on the way returns no report, while the last
 * check can return a report and an error together.
 */
#include "tools/lumocap/capture_session.h"

#include <chrono>
#include <memory>

#include "integrations/client/controller_binding.h"
#include "integrations/client/format_negotiation.h"
#include "integrations/client/frame_stream.h"
#include "integrations/client/warm_up.h"
#include "tools/lumocap/open_camera.h"
#include "tools/lumocap/output_folder.h"
#include "tools/lumocap/picture_saver.h"
#include "tools/lumocap/progress_line.h"
#include "tools/lumocap/saved_settings.h"

namespace lumo::capture {

namespace {

const char* ColourFormatName(uint16_t colourFormat) {
  constexpr const char* kNames[] = {"GRAY8", "FAST16", "STILL16", "FAST24", "STILL24"};
  // Format 3 gives "FAST24"; 5 and above lie past the table and give "other".
  return colourFormat < std::size(kNames) ? kNames[colourFormat] : "other";
}

// Only the second message uses the frame number; the warm-up, which has no captured frame yet,
// passes 0.
std::string StreamError(FrameStream::Result result, int frame) {
  if (result == FrameStream::Result::kStalled) {
    return "the camera sent no new frame for " +
           std::to_string(FrameStream::kStallLimit.count() / 1000) + " s";
  }
  return "the capture failed at frame " + std::to_string(frame);
}

void LogExposure(std::FILE* stream, const char* phase, int frame, Exposure exposure) {
  // A null stream means no log, so callers need not test for it.
  if (stream == nullptr) return;
  std::fprintf(stream, "%s %d: shutter %u, gain %u\n", phase, frame, exposure.shutter,
               exposure.gain);
}

CaptureResult Failed(std::string error) { return {std::nullopt, std::move(error)}; }

}  // namespace

CaptureResult RunCapture(const CaptureOptions& options, const std::atomic<bool>& stop,
                         const CaptureStreams& streams) {
  std::string error;
  std::optional<OutputPlan> plan = PlanOutput(options, &error);
  if (!plan) return Failed(error);
  PictureSaver saver(*plan, options.jpegQuality,
                     options.noClobber ? Existing::kKeep : Existing::kReplace);
  // Keep() is called only near the end, after the last save, so a run that fails on the way
  // returns without it.
  OutputFolder folder;
  for (const std::filesystem::path& path : saver.Folders()) {
    if (error = folder.Prepare(path); !error.empty()) return Failed(error);
  }
  const int stale = saver.RemoveStaleTemporaries();
  if (stale > 0 && streams.verbose != nullptr) {
    std::fprintf(streams.verbose, "removed %d temporary file%s left by killed runs\n", stale,
                 stale == 1 ? "" : "s");
  }
  // When only the last frame is saved, a full run of 30 writes number 30 and nothing before it, so
  // the check for existing files starts there instead of at 1.
  const int firstSaved = plan->save == SaveMode::kLast ? options.frames : 1;
  if (error = saver.CheckFree(firstSaved); !error.empty()) return Failed(error);

  // Declared before the camera and the stream, which both use it: locals are destroyed in reverse
  // order, so the controller goes last on every return.
  std::unique_ptr<ControllerBinding> controller = ControllerBinding::Load(&error);
  if (!controller) return Failed(error);
  std::unique_ptr<OpenCamera> camera = OpenCamera::Open(*controller, options.cameraNumber, &error);
  if (!camera) return Failed(error);

  CaptureReport report;
  report.camera = PluggedBus();
  report.identity = camera->Identity();
  report.framesRequested = options.frames;
  BITMAPINFOHEADER header{};
  if (error = NegotiateFormat(*controller, options, &header); !error.empty()) return Failed(error);
  if (error = ApplySourceControls(*controller, options.controls); !error.empty()) {
    return Failed(error);
  }
  CSVideoFormat format{};
  // Read after the negotiation, so the report shows the format in force and not the one asked for.
  controller->GetCSVideoFormat(&format);
  report.width = header.biWidth;
  report.height = header.biHeight;
  report.bits = header.biBitCount;
  report.colourFormat = ColourFormatName(format.ColorFormat);
  report.zoomIn = format.Zoom != 0;

  FrameStream stream(*controller, header);
  // The history starts from the exposure in force before the first frame.
  ExposureHistory exposure(CurrentExposure(*controller));
  const bool manual = options.controls.ManualExposure();
  ProgressLine progress(streams.progress, options.frames);
  // A fixed exposure has nothing to settle.
  if (!manual && options.skip > 0 && options.settleTimeout.count() > 0) {
    const WarmUpResult warmUp =
        WarmUp(*controller, stream, exposure, WarmUpLimits{options.skip, options.settleTimeout},
               stop, [&](int skipped) {
                 progress.WarmingUp(skipped);
                 LogExposure(streams.verbose, "warm-up frame", skipped, exposure.Current());
               });
    report.skipped = warmUp.skipped;
    // Only a stream failure ends the run here. A warm-up that reaches its limits unsettled goes on
    // to the capture, and the state is reported at the end.
    if (warmUp.result != FrameStream::Result::kNew) {
      progress.Finish();
      return Failed(StreamError(warmUp.result, 0) + " while the exposure settled");
    }
    if (streams.verbose != nullptr) {
      std::fprintf(streams.verbose, "warm-up: %d frames skipped, exposure %s\n", warmUp.skipped,
                   warmUp.settled ? "settled" : "not settled");
    }
  }

  // The clock starts after the warm-up, so skipped frames do not count in the seconds or the rate.
  const auto start = std::chrono::steady_clock::now();
  // `stop` is looked at between frames: a frame already begun is finished and saved, and a stop
  // during the warm-up captures none.
  for (int frame = 1; frame <= options.frames && !stop.load(); ++frame) {
    const FrameStream::Result result = stream.Next();
    if (result != FrameStream::Result::kNew) {
      progress.Finish();
      return Failed(StreamError(result, frame));
    }
    exposure.Add(CurrentExposure(*controller));
    LogExposure(streams.verbose, "frame", frame, exposure.Current());
    report.frames = frame;
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The average since the start, so 30 frames in 1.2 s give 25; the test avoids dividing by zero
    // on a coarse clock.
    report.fps = report.seconds > 0 ? frame / report.seconds : 0;
    progress.Update(frame, report.fps);
    if (plan->save == SaveMode::kAll) {
      if (error = saver.Save(stream.Picture(), frame); !error.empty()) {
        progress.Finish();
        return Failed(error);
      }
    }
  }
  progress.Finish();
  const bool converted = report.skipped > 0 || report.frames > 0;
  // The stream is still used after this, for its repeat count and last picture.
  camera->Close();

  report.repeats = stream.Repeats();
  // Judged by the count and not by `stop`, so a stop that arrives during the last frame asked for
  // is no interruption.
  report.interrupted = report.frames < options.frames;
  report.exposure = exposure.Current();
  report.exposureState = StateOf(exposure, manual);
  // A picture left over from the warm-up does not count: without a captured frame the brightness
  // is 0 and nothing is saved.
  report.brightness = report.frames > 0 ? stream.Picture().MeanLuminance() : 0;
  if (plan->save == SaveMode::kLast && report.frames > 0) {
    // Saved under the number reached, so a run of 30 stopped after 12 frames saves number 12.
    if (error = saver.Save(stream.Picture(), report.frames); !error.empty()) return Failed(error);
  }
  report.saved = saver.Saved();
  folder.Keep();
  // Only a converted frame makes the controller store the exposure.
  if (converted) error = CheckExposureStored(report.exposure);
  return {std::move(report), error};
}

}  // namespace lumo::capture
