#include "tools/lumocap/progress_line.h"

#include <unistd.h>

#include <cstdarg>

namespace lumo::capture {

namespace {

constexpr auto kPlainInterval = std::chrono::seconds(1);

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, int total)
    : stream_(stream), total_(total), terminal_(stream != nullptr && isatty(fileno(stream)) == 1) {}

void ProgressLine::WarmingUp(int skipped) {
  Write(false, "warming up, %d frame%s skipped while the exposure settles", skipped,
        skipped == 1 ? "" : "s");
}

void ProgressLine::Update(int done, double fps) {
  Write(done == total_, "frame %d of %d, %.1f fps", done, total_, fps);
}

void ProgressLine::Write(bool last, const char* format, ...) {
  if (stream_ == nullptr) return;
  const auto now = std::chrono::steady_clock::now();
  if (!terminal_ && !last && now - lastWritten_ < kPlainInterval) return;
  lastWritten_ = now;
  if (terminal_) std::fputc('\r', stream_);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stream_, format, arguments);
  va_end(arguments);
  std::fputs(terminal_ ? "\033[K" : "\n", stream_);
  std::fflush(stream_);
  pending_ = terminal_;
}

void ProgressLine::Finish() {
  if (pending_) std::fputc('\n', stream_);
  pending_ = false;
}

}  // namespace lumo::capture
