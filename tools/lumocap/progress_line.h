// The line that tells the user how far the capture has come: rewritten in place on a terminal,
// otherwise written out about once a second and at the end.
#pragma once

#include <chrono>
#include <cstdio>

namespace lumo::capture {

class ProgressLine {
 public:
  // A null stream shows nothing.
  ProgressLine(std::FILE* stream, int total);
  // After `skipped` frames dropped while the exposure settles.
  void WarmingUp(int skipped);
  // After frame `done` (counted from 1) at `fps` frames per second.
  void Update(int done, double fps);
  // Ends the line on a terminal.
  void Finish();

 private:
  // `last` is written whatever the time.
  void Write(bool last, const char* text);

  std::FILE* stream_;
  const int total_;
  const bool terminal_;
  bool pending_ = false;
  std::chrono::steady_clock::time_point lastWritten_{};
};

}  // namespace lumo::capture
