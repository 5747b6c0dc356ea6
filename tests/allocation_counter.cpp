/*
 * Intercepts the process's heap allocations and adds them to running totals while an
 * AllocationCount is alive. Under the address sanitizer a hook calls Count(); otherwise
 * replacements for the C allocator's functions call it and pass the request on to glibc. The
 * totals are not reset: each AllocationCount remembers where they stood and reports the
 * difference. The switches are shared by the whole process, so two counts must not overlap, as the
 * end of one stops the other.
 */
#include "tests/allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace {

std::atomic<bool> counting{false};
std::atomic<bool> oneThread{false};
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> setAside{0};
// Constant-initialised in the program itself: reading them allocates nothing.
thread_local bool countedThread = false;
// A depth rather than a flag, so that nested SetAsideAllocations work.
thread_local int setAsideDepth = 0;

// Runs inside malloc, so it must not allocate itself or it would call itself without end.
void Count() {
  if (!counting.load(std::memory_order_relaxed)) return;
  if (oneThread.load(std::memory_order_relaxed) && !countedThread) return;
  (setAsideDepth > 0 ? setAside : allocations).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer owns the allocator; it reports every allocation through its hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

namespace {
void OnAllocation(const volatile void*, size_t) { Count(); }
void OnFree(const volatile void*) {}
// Exists for its initialiser, which registers the hooks when the program starts.
const int installed = __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree);
}  // namespace

#else

// Every library of the process finds these before the C library's, so operator new, the
// platform's global blocks and heap, and plain malloc all pass through here.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

__attribute__((visibility("default"))) void* malloc(size_t size) {
  Count();
  return __libc_malloc(size);
}
__attribute__((visibility("default"))) void* calloc(size_t count, size_t size) {
  Count();
  return __libc_calloc(count, size);
}
__attribute__((visibility("default"))) void* realloc(void* block, size_t size) {
  // Each call counts as one, even if the block could grow where it is.
  Count();
  return __libc_realloc(block, size);
}
__attribute__((visibility("default"))) void* memalign(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) void* aligned_alloc(size_t alignment, size_t size) {
  Count();
  return __libc_memalign(alignment, size);
}
__attribute__((visibility("default"))) int posix_memalign(void** result, size_t alignment,
                                                          size_t size) {
  Count();
  void* block = __libc_memalign(alignment, size);
  // posix_memalign hands back its error as the result and leaves *result alone.
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}
__attribute__((visibility("default"))) void free(void* block) { __libc_free(block); }
}

#endif

namespace lumo::test {

AllocationCount::AllocationCount(Threads threads)
    : start_(allocations.load()),
      setAsideStart_(setAside.load()),
      thisThread_(threads == Threads::kThisOne) {
  // The thread filter is in place before counting goes on, so no other thread's allocation slips
  // in; the destructor undoes it in the opposite order.
  countedThread = thisThread_;
  oneThread.store(thisThread_);
  counting.store(true);
}

AllocationCount::~AllocationCount() {
  counting.store(false);
  oneThread.store(false);
  if (thisThread_) countedThread = false;
}

uint64_t AllocationCount::Allocations() const { return allocations.load() - start_; }

uint64_t AllocationCount::SetAside() const { return setAside.load() - setAsideStart_; }

SetAsideAllocations::SetAsideAllocations() { ++setAsideDepth; }

SetAsideAllocations::~SetAsideAllocations() { --setAsideDepth; }

}  // namespace lumo::test
