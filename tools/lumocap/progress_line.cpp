/*
 * Formats the progress texts and passes them through Write, which alone decides whether and how
 * they appear. On a terminal each text replaces the one before; elsewhere texts become lines of
 * their own, thinned out by time. Finish belongs after the last text, so that later output starts
 * on a fresh line.
 */
#include "tools/lumocap/progress_line.h"

#include <unistd.h>

namespace lumo::capture {

namespace {

constexpr auto kPlainInterval = std::chrono::seconds(1);

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, int total)
    : stream_(stream), total_(total), terminal_(stream != nullptr && isatty(fileno(stream)) == 1) {}

void ProgressLine::WarmingUp(int skipped) {
  char text[80];
  std::snprintf(text, sizeof text, "warming up, %d frame%s skipped while the exposure settles",
                skipped, skipped == 1 ? "" : "s");
  Write(false, text);
}

void ProgressLine::Update(int done, double fps) {
  char text[80];
  std::snprintf(text, sizeof text, "frame %d of %d, %.1f fps", done, total_, fps);
  Write(done == total_, text);
}

void ProgressLine::Write(bool last, const char* text) {
  if (stream_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  // With frames 100 ms apart, about one in ten gets a line in a log; the final frame passes
  // whatever the time.
  if (!terminal_ && !last && now - lastWritten_ < kPlainInterval) return;
  lastWritten_ = now;
  // The carriage return goes back to the start of the line, and the escape sequence after the text
  // erases what a longer earlier text left behind.
  std::fprintf(stream_, "%s%s%s", terminal_ ? "\r" : "", text, terminal_ ? "\033[K" : "\n");
  std::fflush(stream_);
  pending_ = terminal_;
}

void ProgressLine::Finish() {
  // pending_ is set only after a write to a terminal, so a null stream never gets here.
  if (pending_) std::fputc('\n', stream_);
  pending_ = false;
}

}  // namespace lumo::capture
