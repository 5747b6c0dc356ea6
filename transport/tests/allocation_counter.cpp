/*
 * Replaces the program's global operator new and delete so that allocations can be counted. The
 * counters are shared globals, so two AllocationCounter objects alive together would disturb each
 * other.
 */
#include "transport/tests/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace lumo::transport::test {
namespace {

std::atomic<bool> g_counting{false};
std::atomic<uint64_t> g_count{0};

}  // namespace

AllocationCounter::AllocationCounter() {
  g_count = 0;
  g_counting = true;
}

AllocationCounter::~AllocationCounter() { g_counting = false; }

uint64_t AllocationCounter::Count() const { return g_count; }

}  // namespace lumo::transport::test

void* operator new(std::size_t size) {
  if (lumo::transport::test::g_counting) ++lumo::transport::test::g_count;
  // malloc(0) may return null, which would look like exhausted memory.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
