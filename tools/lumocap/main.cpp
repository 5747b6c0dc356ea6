// lumocap: captures frames from the Lumo camera through the capture controller, as a video
// client does, and saves them as PNG or BMP files.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tools/lumocap/capture_options.h"
#include "tools/lumocap/capture_session.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadArgument = 2;
constexpr int kExitInterrupted = 130;

std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested.store(true); }

// An interrupt ends the run after the frame in progress, so the camera is closed, the exposure
// stored and no file is left half-written. Blocking calls it interrupts, on whichever thread, are
// restarted.
void StopOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lumo::capture;
  const ParseResult parsed = ParseCommandLine(argc, argv);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "lumocap: %s\n", parsed.error.c_str());
    return kExitBadArgument;
  }
  const CaptureOptions& options = parsed.options;
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The bus reads these when it first starts, which is when the driver first opens.
  if (options.camera) setenv("LUMO_USB", ("sim:" + *options.camera).c_str(), 1);
  // A run goes at the camera's real pace unless the user asks otherwise.
  if (options.pace) {
    setenv("LUMO_USB_PACE", options.pace->c_str(), 1);
  } else {
    setenv("LUMO_USB_PACE", "realtime", 0);
  }

  StopOnInterrupt();
  std::string error;
  const std::optional<CaptureReport> report = RunCapture(options, stopRequested, &error);
  if (!report) {
    std::fprintf(stderr, "lumocap: %s\n", error.c_str());
    return kExitFailed;
  }
  if (options.json) {
    PrintJson(stdout, *report);
  } else {
    PrintSummary(stdout, *report);
  }
  return report->interrupted ? kExitInterrupted : 0;
}
