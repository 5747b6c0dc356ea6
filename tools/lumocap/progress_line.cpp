#include "tools/lumocap/progress_line.h"

#include <unistd.h>

namespace lumo::capture {

namespace {

constexpr auto kPlainInterval = std::chrono::seconds(1);

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, int total)
    : stream_(stream), total_(total), terminal_(isatty(fileno(stream)) == 1) {}

void ProgressLine::Update(int done, double fps) {
  const auto now = std::chrono::steady_clock::now();
  const bool last = done == total_;
  if (!terminal_ && !last && now - lastWritten_ < kPlainInterval) return;
  lastWritten_ = now;
  std::fprintf(stream_, "%sframe %d of %d, %.1f fps%s", terminal_ ? "\r" : "", done, total_, fps,
               terminal_ ? "\033[K" : "\n");
  std::fflush(stream_);
  pending_ = terminal_;
}

void ProgressLine::Finish() {
  if (pending_) std::fputc('\n', stream_);
  pending_ = false;
}

}  // namespace lumo::capture
