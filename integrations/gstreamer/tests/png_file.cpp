/*
 * Reads a PNG through libpng's simplified API into packed RGB bytes and reduces the pixels to a
 * few figures on colour and brightness. The means divide by the number of pixels, so they need a
 * picture, or for MeanChroma a band of lines, that is not empty.
 */
#include "integrations/gstreamer/tests/png_file.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace lumo::test {
namespace {

double Luminance(const uint8_t* p) { return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]; }

}  // namespace

double RgbPicture::MeanChroma(int top, int bottom) const {
  double sum = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = At(x, y);
      // A pixel of 200, 150, 120 adds 80; a grey one adds 0.
      sum += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
    }
  }
  return sum / (double(width) * (bottom - top));
}

double RgbPicture::MeanLuminance() const {
  double sum = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) sum += Luminance(&rgb[i]);
  return sum / (double(width) * height);
}

double RgbPicture::LuminanceDeviation() const {
  const double mean = MeanLuminance();
  double sum = 0;
  for (size_t i = 0; i < rgb.size(); i += 3) sum += std::pow(Luminance(&rgb[i]) - mean, 2);
  return std::sqrt(sum / (double(width) * height));
}

std::optional<RgbPicture> ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for lines without padding, which the offsets in At rely on.
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace lumo::test
