/*
 * Records the thread ids listed at construction, then polls the list until it holds no others.
 */
#include "tests/support/thread_baseline.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace lumo::test {
namespace {

// A thread leaves /proc/self/task only once it has run its exit handlers to the end.
std::set<pid_t> RunningThreads() {
  std::set<pid_t> threads;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
    threads.insert(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
  }
  return threads;
}

}  // namespace

ThreadBaseline::ThreadBaseline() : threads_(RunningThreads()) {}

bool ThreadBaseline::AwaitLaterThreads(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    const std::set<pid_t> running = RunningThreads();
    // True when every running id is in the baseline: with {10, 11} recorded, {10} passes and {10,
    // 12} does not. Both sets are sorted, as std::includes requires.
    if (std::includes(threads_.begin(), threads_.end(), running.begin(), running.end())) {
      return true;
    }
    // Checked after the listing, so even a zero limit looks once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace lumo::test
