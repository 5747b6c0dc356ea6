// Counts every heap allocation the process makes, on any thread, while counting is on. Linked
// only into the test that needs it: it takes over the C allocator's entry points.
#pragma once

#include <cstdint>

namespace lumo::test {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount();
  AllocationCount(const AllocationCount&) = delete;
  AllocationCount& operator=(const AllocationCount&) = delete;

  // Allocations since construction.
  uint64_t Allocations() const;

 private:
  uint64_t start_;
};

}  // namespace lumo::test
