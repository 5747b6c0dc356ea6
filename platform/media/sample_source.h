// Where a sound input device's samples come from: 8-bit unsigned mono at 11025 per second. Only
// the device's own thread calls a source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumo::media {

constexpr uint32_t kInputRate = 11025;

class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual void Start() = 0;
  virtual void Stop() = 0;
  // Fills up to `size` bytes, waiting a short while (about 20 ms at most) for them, and returns
  // how many it filled. Sets `ended` when no more samples will ever come.
  virtual size_t Read(uint8_t* data, size_t size, bool* ended) = 0;
};

}  // namespace lumo::media
