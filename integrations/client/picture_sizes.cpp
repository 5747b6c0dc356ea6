/*
 * Translates between text and picture sizes through one small table. Parsing tries the table's
 * names first and then WIDTHxHEIGHT, so "1/16" never reaches the number parser.
 */
#include "integrations/client/picture_sizes.h"

#include <strings.h>

#include <charconv>
#include <cstring>
#include <string>

namespace lumo::capture {

namespace {

struct NamedSize {
  const char* name;
  int32_t width;
  int32_t height;
};
constexpr NamedSize kNamedSizes[] = {
    {"VGA", 640, 480}, {"QVGA", 320, 240}, {"1/16", 160, 120},
    {"CIF", 352, 288}, {"QCIF", 176, 144},
};
constexpr int32_t kLargestSide = 4096;

std::optional<int32_t> ParseSide(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "640 " and "64a" leave a rest, and an empty or
  // overflowing side sets the error.
  if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kLargestSide) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<PictureSize> ParsePictureSize(std::string_view text) {
  for (const NamedSize& size : kNamedSizes) {
    // The lengths are compared first, otherwise a prefix such as "Q" would match "QVGA". The view
    // need not end in a null.
    if (text.size() == std::strlen(size.name) &&
        strncasecmp(text.data(), size.name, text.size()) == 0) {
      return PictureSize{size.width, size.height, size.name};
    }
  }
  // Splits at the first x; in "640x480x2" the second side is "480x2", which ParseSide refuses.
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParseSide(text.substr(0, x));
  const auto height = ParseSide(text.substr(x + 1));
  if (!width || !height) return std::nullopt;
  return PictureSize{*width, *height, std::string(text)};
}

const char* PictureSizeName(int32_t width, int32_t height) {
  for (const NamedSize& size : kNamedSizes) {
    if (size.width == width && size.height == height) return size.name;
  }
  return nullptr;
}

}  // namespace lumo::capture
