/*
 * Decodes a PNG file through libpng's simplified interface into tightly packed rows.
 */
#include "integrations/sane/tests/png_file.h"

#include <png.h>

#include <cstring>

namespace lumo::sane::test {

std::optional<PngPicture> ReadPng(const std::string& path) {
  png_image image;
  // libpng expects the structure zeroed, with only the version filled in.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  PngPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // An exact comparison, so alpha, 16-bit and palette pictures are refused too.
  if (image.format == PNG_FORMAT_GRAY) {
    picture.channels = 1;
  } else if (image.format == PNG_FORMAT_RGB) {
    picture.channels = 3;
  } else {
    // Needed because png_image_finish_read, which otherwise releases the decoder, is not reached.
    png_image_free(&image);
    return std::nullopt;
  }
  picture.samples.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.samples.data(), 0, nullptr) == 0) {
    return std::nullopt;
  }
  return picture;
}

}  // namespace lumo::sane::test
