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
  // once the input is used up. Whole copies: frames are large.
  void Fill(uint8_t* out, size_t size) const {
    uint8_t pattern[256];
    const uint8_t* from = data_ + at_;
    size_t period = size_ - at_;
    if (period == 0) {
      for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = static_cast<uint8_t>(i * 37);
      from = pattern;
      period = sizeof pattern;
    }
    for (size_t done = 0; done < size;) {
      const size_t n = std::min(period, size - done);
      std::memcpy(out + done, from, n);
      done += n;
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace lumo::fuzz
