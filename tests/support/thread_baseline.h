// The threads of the process at one moment. Libraries start threads of their own for one-time
// work and leave them to end by themselves (pango sorts the fonts for each new description on
// one); a test that counts what the steady state costs waits for them to end first.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <set>

namespace lumo::test {

class ThreadBaseline {
 public:
  ThreadBaseline();  // the threads running now

  // Waits until every thread started since construction has ended; false when one still runs
  // after `limit`.
  bool AwaitLaterThreads(std::chrono::milliseconds limit) const;

 private:
  std::set<pid_t> threads_;
};

}  // namespace lumo::test
