#include "tools/lumocap/output_folder.h"

#include <system_error>

#include "tools/lumocap/atomic_file.h"

namespace lumo::capture {

namespace fs = std::filesystem;

namespace {

// The folders of `folder`'s path that do not exist yet, outermost first.
std::vector<fs::path> MissingFolders(const fs::path& folder) {
  std::vector<fs::path> missing;
  std::error_code ignored;
  for (fs::path at = folder.lexically_normal(); !at.empty() && !fs::exists(at, ignored);
       at = at.parent_path()) {
    missing.insert(missing.begin(), at);
    if (at == at.parent_path()) break;
  }
  return missing;
}

}  // namespace

std::string OutputFolder::Prepare(const fs::path& folder) {
  for (fs::path& missing : MissingFolders(folder)) created_.push_back(std::move(missing));
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) return "cannot create folder " + folder.string() + ": " + failure.message();
  return CheckWritable(folder);
}

OutputFolder::~OutputFolder() {
  for (auto at = created_.rbegin(); at != created_.rend(); ++at) {
    std::error_code ignored;
    // Removes only an empty folder; one that holds files stays.
    fs::remove(*at, ignored);
  }
}

}  // namespace lumo::capture
