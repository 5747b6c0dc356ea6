// Counts every heap allocation the process makes, on any thread, while counting is on. Linked
// only into the test that needs it: it takes over the C allocator's entry points.
#pragma once

#include <cstdint>

namespace lumo::test {

class AllocationCount {
 public:
  // Every thread's allocations, or only those of the thread that makes the count (which also
  // ends it).
  enum class Threads { kAll, kThisOne };
  explicit AllocationCount(Threads threads = Threads::kAll);
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations since construction, those made inside a SetAsideAllocations left out.
  uint64_t Allocations() const;
  // Those made inside one, on the threads counted.
  uint64_t SetAside() const;

 private:
  uint64_t start_;
  uint64_t setAsideStart_;
  bool thisThread_;
};

// While one lives on a thread, what that thread allocates is counted apart: another library's
// own allocations, for one, that the count is not about.
class SetAsideAllocations {
 public:
  SetAsideAllocations();
  ~SetAsideAllocations();
  SetAsideAllocations(const SetAsideAllocations&) = delete;
  SetAsideAllocations& operator=(const SetAsideAllocations&) = delete;
};

}  // namespace lumo::test
