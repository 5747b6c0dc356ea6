// Zero-filled work memory from the process heap, held from open to close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/base/memory.h"

namespace lumo::controller {

class WorkBuffer {
 public:
  WorkBuffer() = default;
  // Empty when the memory is not available.
  explicit WorkBuffer(size_t size)
      : data_(static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size))),
        size_(data_ != nullptr ? size : 0) {}
  WorkBuffer(WorkBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  WorkBuffer& operator=(WorkBuffer&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    return *this;
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
  ~WorkBuffer() {
    if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, data_);
  }

  explicit operator bool() const { return data_ != nullptr; }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace lumo::controller
