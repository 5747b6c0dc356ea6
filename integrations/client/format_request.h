// What a client asks of the destination bitmap: a size, a depth, a colour rendering and a zoom,
// each left open to keep the stored format's choice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumo::capture {

enum class Quality { kFast, kStill };
enum class Zoom { kIn, kOut };

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  std::string name;  // as the user wrote it
};

struct FormatRequest {
  std::optional<PictureSize> size;  // empty: the stored format
  std::optional<uint16_t> bits;
  std::optional<Quality> quality;
  std::optional<Zoom> zoom;

  // True when the destination format differs from the stored one in any respect.
  bool OverridesFormat() const { return size || bits || quality || zoom; }
};

}  // namespace lumo::capture
