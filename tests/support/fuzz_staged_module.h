// Libraries that our code loads and unloads again while a fuzzer runs must stay mapped: the
// fuzzer keeps coverage counters inside every instrumented library it has seen.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace lumo::fuzz {

// `file` is relative to lib/lumo of the staged tree the fuzzer was built in (build/<preset>).
inline void KeepStagedModuleLoaded(const char* file) {
  const std::filesystem::path stage =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
  const std::filesystem::path path = stage / "lib/lumo" / file;
  if (dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE) == nullptr) std::abort();
}

}  // namespace lumo::fuzz
