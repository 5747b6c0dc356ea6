// lumocap: captures frames from a Lumo camera through the capture controller, as a video client
// does, and saves them as PNG, BMP or JPEG files.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/lumocap/camera_listing.h"
#include "tools/lumocap/capture_options.h"
#include "tools/lumocap/capture_session.h"

#ifndef LUMO_VERSION
#error "LUMO_VERSION names the version of the build"
#endif

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadArgument = 2;
// A run ended by a signal exits as shells report a process the signal killed.
constexpr int kExitBySignal = 128;

std::atomic<int> stopSignal{0};
std::atomic<bool> stopRequested{false};

void RequestStop(int signal) {
  stopSignal.store(signal);
  stopRequested.store(true);
}

// An interrupt or a termination ends the run after the frame in progress, so the camera is
// closed, the exposure stored and no file is left half-written. Blocking calls it interrupts, on
// whichever thread, are restarted. A closed pipe is reported as the write error it is.
void StopOnSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void Complain(const std::string& message) {
  std::fprintf(stderr, "lumocap: %s\n", message.c_str());
}

// Standard output's buffered text reaches its file only here, and so do its write errors.
int CloseStandardOutput(int status) {
  if (std::fclose(stdout) != 0) {
    Complain(std::string("write error on standard output: ") + std::strerror(errno));
    return status == 0 ? kExitFailed : status;
  }
  return status;
}

void PlugSimulatedBus(const lumo::capture::CaptureOptions& options) {
  // The bus reads these when it first starts, which is when the driver first opens.
  if (options.model) setenv("LUMO_USB", ("sim:" + *options.model).c_str(), 1);
  // A run goes at the camera's real pace unless the user asks otherwise.
  if (options.pace) {
    setenv("LUMO_USB_PACE", options.pace->c_str(), 1);
  } else {
    setenv("LUMO_USB_PACE", "realtime", 0);
  }
}

int Capture(const lumo::capture::CaptureOptions& options) {
  using namespace lumo::capture;
  const bool pictureOnStdout = options.output && *options.output == "-";
  // Standard output carries the picture, so what people read goes beside it.
  std::FILE* summary = pictureOnStdout ? stderr : stdout;
  CaptureStreams streams;
  if (options.verbosity == Verbosity::kVerbose) {
    streams.verbose = stderr;
  } else if (options.verbosity == Verbosity::kNormal) {
    streams.progress = stderr;
  }
  const CaptureResult result = RunCapture(options, stopRequested, streams);
  if (!result.report) {
    Complain(result.error);
    return kExitFailed;
  }
  if (options.json) {
    PrintJson(summary, *result.report);
  } else if (options.verbosity != Verbosity::kQuiet) {
    PrintSummary(summary, *result.report);
  }
  if (!result.error.empty()) {
    Complain(result.error);
    return kExitFailed;
  }
  return result.report->interrupted ? kExitBySignal + stopSignal.load() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumo::capture;
  const ParseResult parsed = ParseCommandLine(argc, argv);
  if (!parsed.error.empty()) {
    Complain(parsed.error);
    return kExitBadArgument;
  }
  const CaptureOptions& options = parsed.options;
  if (options.help) {
    std::fputs(kUsage, stdout);
    return CloseStandardOutput(0);
  }
  if (options.version) {
    std::printf("lumocap (Lumo camera host software) %s\n", LUMO_VERSION);
    return CloseStandardOutput(0);
  }
  PlugSimulatedBus(options);
  StopOnSignals();
  std::string error;
  switch (options.listing) {
    case Listing::kCameras:
      error = ListCamerasTo(stdout, options.json);
      break;
    case Listing::kFormats:
      error = ListFormatsTo(stdout, options);
      break;
    case Listing::kNone:
      return CloseStandardOutput(Capture(options));
  }
  if (!error.empty()) Complain(error);
  return CloseStandardOutput(error.empty() ? 0 : kExitFailed);
}
