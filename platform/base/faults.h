// Fault injection for tests: allocations and file opens that fail on demand.
#pragma once

#include <string>

#include "platform/base/types.h"

namespace lumo::base {

// The next `count` allocations of the platform layers (global blocks, heap, virtual memory,
// pool) fail, whichever thread makes them; 0 clears it.
__attribute__((visibility("default"))) void FailNextAllocations(int count);
// Takes one pending allocation failure, if any: true means this allocation must fail.
__attribute__((visibility("default"))) bool ConsumeAllocationFailure();

// Opening a path that matches `pattern` (wildcards * and ?, without case, against the system
// path as given) fails with `error` until cleared. Rules add up; the same pattern again changes
// its error; an empty pattern clears them all.
__attribute__((visibility("default"))) void FailOpenMatching(const std::string& pattern,
                                                             DWORD error = ERROR_ACCESS_DENIED);
// The error an open of `path` must fail with (the first matching rule's), or 0.
__attribute__((visibility("default"))) DWORD OpenFailureFor(const char* path);

}  // namespace lumo::base
