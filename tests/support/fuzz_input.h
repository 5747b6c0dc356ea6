// A fuzzer's input read front to back as the fields it stands for, so that seeds are plain
// concatenations of those fields. Past the end every field reads as zeros.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lumo::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void Take(void* out, size_t size) {
    const size_t n = std::min(size, size_ - at_);
    if (n > 0) std::memcpy(out, data_ + at_, n);
    if (size > n) std::memset(static_cast<uint8_t*>(out) + n, 0, size - n);
    at_ += n;
  }
  template <typename T>
  T Next() {
    T value;
    Take(&value, sizeof value);
    return value;
  }
  uint8_t Byte() { return Next<uint8_t>(); }
  bool empty() const { return at_ == size_; }

  // Fills `out` with the rest of the input, repeated, without consuming it; a fixed pattern
  // once the input is used up.
  void Fill(uint8_t* out, size_t size) const {
    const size_t rest = size_ - at_;
    for (size_t i = 0; i < size; ++i) {
      out[i] = rest == 0 ? static_cast<uint8_t>(i * 37) : data_[at_ + i % rest];
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace lumo::fuzz
