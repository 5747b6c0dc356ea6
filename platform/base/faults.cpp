// The injected faults are process-wide: a test arms them and the code under test, on whatever
// thread, runs into them.
#include "platform/base/faults.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/files.h"

namespace lumo::base {
namespace {

std::atomic<int> pendingAllocationFailures{0};

struct OpenFailureRule {
  std::string pattern;
  DWORD error;
};

struct OpenFailureRules {
  std::mutex mutex;
  std::vector<OpenFailureRule> rules;
};

// Never destroyed: a thread may still open a file while the process exits.
OpenFailureRules& TheOpenFailureRules() {
  static OpenFailureRules* rules = new OpenFailureRules;
  return *rules;
}

}  // namespace

void FailNextAllocations(int count) { pendingAllocationFailures.store(count > 0 ? count : 0); }

bool ConsumeAllocationFailure() {
  int pending = pendingAllocationFailures.load();
  while (pending > 0) {
    if (pendingAllocationFailures.compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

void FailOpenMatching(const std::string& pattern, DWORD error) {
  OpenFailureRules& table = TheOpenFailureRules();
  std::lock_guard lock(table.mutex);
  if (pattern.empty()) {
    table.rules.clear();
    return;
  }
  for (OpenFailureRule& rule : table.rules) {
    if (rule.pattern == pattern) {
      rule.error = error;
      return;
    }
  }
  table.rules.push_back({pattern, error});
}

DWORD OpenFailureFor(const char* path) {
  if (path == nullptr) return 0;
  OpenFailureRules& table = TheOpenFailureRules();
  std::lock_guard lock(table.mutex);
  for (const OpenFailureRule& rule : table.rules) {
    if (WildcardMatch(rule.pattern.c_str(), path)) return rule.error;
  }
  return 0;
}

}  // namespace lumo::base
