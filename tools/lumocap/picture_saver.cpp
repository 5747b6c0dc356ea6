#include "tools/lumocap/picture_saver.h"

#include <cstdio>

#include "tools/lumocap/atomic_file.h"
#include "tools/lumocap/picture_encoding.h"

namespace lumo::capture {

PictureSaver::PictureSaver(std::filesystem::path folder, bool png, bool bmp)
    : folder_(std::move(folder)), png_(png), bmp_(bmp) {}

std::string PictureSaver::Save(const DibPicture& picture, int frameNumber) {
  char stem[32];
  std::snprintf(stem, sizeof stem, "frame-%04d", frameNumber);
  if (png_) {
    if (std::string error = EncodePng(picture, &encoded_); !error.empty()) return error;
    if (std::string error = Write(folder_ / (std::string(stem) + ".png")); !error.empty()) {
      return error;
    }
  }
  if (bmp_) {
    EncodeBmp(picture, &encoded_);
    if (std::string error = Write(folder_ / (std::string(stem) + ".bmp")); !error.empty()) {
      return error;
    }
  }
  return {};
}

std::string PictureSaver::Write(const std::filesystem::path& path) {
  std::string error = WriteFileAtomically(path, encoded_);
  if (error.empty()) saved_.push_back(path.string());
  return error;
}

}  // namespace lumo::capture
