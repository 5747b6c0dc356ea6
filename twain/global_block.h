// Movable global blocks held for the length of a scope: a lock, and an owned block that is freed
// unless it is handed on.
#pragma once

#include <cstddef>

#include "platform/base/memory.h"

namespace lumo::twain {

// Declare a lock after the owner of its block, so that it is undone before the block is freed.
class BlockLock {
 public:
  explicit BlockLock(HGLOBAL block) : block_(block), data_(GlobalLock(block)) {}
  ~BlockLock() {
    // A failed GlobalLock took no lock, so there is none to give back.
    if (data_ != nullptr) GlobalUnlock(block_);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;

  BYTE* data() const { return static_cast<BYTE*>(data_); }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  HGLOBAL block_;
  void* data_;
};

class OwnedBlock {
 public:
  OwnedBlock() = default;
  explicit OwnedBlock(HGLOBAL block) : block_(block) {}
  ~OwnedBlock() { Reset(); }
  OwnedBlock(const OwnedBlock&) = delete;
  OwnedBlock& operator=(const OwnedBlock&) = delete;
  OwnedBlock(OwnedBlock&& other) noexcept : block_(other.Release()) {}
  OwnedBlock& operator=(OwnedBlock&& other) noexcept {
    // Without this test a move onto itself would free the block and leave the object empty.
    if (this != &other) {
      Reset();
      block_ = other.Release();
    }
    return *this;
  }

  HGLOBAL get() const { return block_; }
  size_t size() const { return block_ != nullptr ? GlobalSize(block_) : 0; }
  // The duty to free the block passes to the caller; the destructor then finds null and does
  // nothing.
  HGLOBAL Release() {
    HGLOBAL block = block_;
    block_ = nullptr;
    return block;
  }
  void Reset() {
    if (block_ != nullptr) GlobalFree(block_);
    block_ = nullptr;
  }

 private:
  HGLOBAL block_ = nullptr;
};

}  // namespace lumo::twain
