// The folder a run saves its pictures into, created when missing. A run that fails takes back the
// folders it created, so it leaves nothing behind.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumo::capture {

class OutputFolder {
 public:
  OutputFolder() = default;
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;
  // Removes the folders it created, as far as they are still empty, unless kept.
  ~OutputFolder();

  // Creates `folder` when missing and proves it writable. Returns an error text, empty on
  // success.
  std::string Prepare(const std::filesystem::path& folder);
  // The run succeeded: the folder stays.
  void Keep() { created_.clear(); }

 private:
  std::vector<std::filesystem::path> created_;  // outermost first
};

}  // namespace lumo::capture
