// Bytes on the process heap, freed with their owner. The platform's heap, so tests can make the
// allocation fail.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/base/memory.h"

namespace lumo::previewbox {

struct HeapFreer {
  void operator()(void* block) const { HeapFree(GetProcessHeap(), 0, block); }
};
using HeapBlock = std::unique_ptr<unsigned char[], HeapFreer>;

// Null when the heap refuses.
inline HeapBlock AllocateHeapBlock(size_t bytes) {
  return HeapBlock(static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, bytes)));
}

}  // namespace lumo::previewbox
