// Counts the allocations made through operator new while a counter lives, in any thread.
#pragma once

#include <cstdint>

namespace lumo::transport::test {

class AllocationCounter {
 public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  uint64_t Count() const;
};

}  // namespace lumo::transport::test
