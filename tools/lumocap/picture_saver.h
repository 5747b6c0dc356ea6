// Saves captured pictures into the output folder as frame-NNNN.png and frame-NNNN.bmp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "integrations/client/dib_picture.h"

namespace lumo::capture {

class PictureSaver {
 public:
  PictureSaver(std::filesystem::path folder, bool png, bool bmp);

  // Returns an error text, empty on success.
  std::string Save(const DibPicture& picture, int frameNumber);
  // Every file written so far, in order.
  const std::vector<std::string>& Saved() const { return saved_; }

 private:
  std::string Write(const std::filesystem::path& path);

  const std::filesystem::path folder_;
  const bool png_;
  const bool bmp_;
  std::vector<uint8_t> encoded_;
  std::vector<std::string> saved_;
};

}  // namespace lumo::capture
