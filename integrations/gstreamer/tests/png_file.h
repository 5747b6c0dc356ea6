// A PNG file read back as 8-bit RGB, to judge and compare what the pipelines wrote.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumo::test {

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top line first, 3 bytes a pixel

  const uint8_t* At(int x, int y) const { return rgb.data() + (size_t(y) * width + x) * 3; }
  // Mean of the largest minus the smallest channel over lines [top, bottom).
  double MeanChroma(int top, int bottom) const;
  double MeanLuminance() const;
  double LuminanceDeviation() const;
};

// Empty when the file is missing or is no PNG; grey and palette pictures come as RGB.
std::optional<RgbPicture> ReadPng(const std::string& path);

}  // namespace lumo::test
