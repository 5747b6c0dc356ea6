/*
 * Loads a library from under StageDir and frees it again; a failed load is recorded as a test
 * failure and leaves the handle null.
 */
#include "tests/support/staged_library.h"

#include "tests/support/scoped_env.h"

namespace lumo::test {

StagedLibrary::StagedLibrary(const std::filesystem::path& file) {
  const std::filesystem::path path = StageDir() / "lib" / "lumo" / file;
  module_ = LoadLibraryA(path.c_str());
  if (module_ == nullptr) ADD_FAILURE() << "cannot load " << path;
}

StagedLibrary::~StagedLibrary() {
  if (module_ != nullptr) FreeLibrary(module_);
}

}  // namespace lumo::test
