// A PNG file read back: its size, its samples per pixel and its rows, top line first.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumo::sane::test {

struct PngPicture {
  int width = 0;
  int height = 0;
  int channels = 0;  // 1 grey, 3 red, green, blue
  std::vector<uint8_t> samples;

  const uint8_t* At(int x, int y) const {
    return samples.data() + (static_cast<size_t>(y) * width + x) * channels;
  }
};

// Only 8-bit grey or RGB pictures; empty for anything else or a file that does not decode.
std::optional<PngPicture> ReadPng(const std::string& path);

}  // namespace lumo::sane::test
