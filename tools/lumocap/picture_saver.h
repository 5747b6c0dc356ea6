// Saves captured pictures as the output plan says: each format under its name pattern, written
// atomically, or the one picture to standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "integrations/client/dib_picture.h"
#include "tools/lumocap/atomic_file.h"
#include "tools/lumocap/output_plan.h"

namespace lumo::capture {

class PictureSaver {
 public:
  PictureSaver(OutputPlan plan, int jpegQuality, Existing existing);

  // The folders the names lie in; empty for standard output.
  std::vector<std::filesystem::path> Folders() const;
  // Removes what earlier runs killed while saving left in the folders; returns how many.
  int RemoveStaleTemporaries() const;
  // With Existing::kKeep: an error text when the picture of frame `number` could not be saved
  // because a file is in the way; empty otherwise.
  std::string CheckFree(int number) const;

  // Returns an error text, empty on success.
  std::string Save(const DibPicture& picture, int number);
  // Every file written so far, in order ("-" for standard output).
  const std::vector<std::string>& Saved() const { return saved_; }

 private:
  std::string Encode(const DibPicture& picture, FileFormat format);

  const OutputPlan plan_;
  const int jpegQuality_;
  const Existing existing_;
  std::vector<uint8_t> encoded_;
  std::vector<std::string> saved_;
};

}  // namespace lumo::capture
