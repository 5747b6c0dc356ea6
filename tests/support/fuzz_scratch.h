// What a fuzzer that reaches the registry, files or windows sets up first: a private folder as
// LUMO_HOME and TMPDIR, removed when the process ends, and the headless display, so no run
// touches the developer's settings, files or screen.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lumo::fuzz {

inline const std::string& ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const std::string* const folder = [] {
    // In memory where there is such a folder: settings are written with fsync every time.
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    auto* path = new std::string((base / "lumo-fuzz-XXXXXX").string());
    if (mkdtemp(path->data()) == nullptr) std::abort();
    setenv("LUMO_HOME", path->c_str(), 1);
    setenv("TMPDIR", path->c_str(), 1);
    setenv("LUMO_DISPLAY", "headless", 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
    });
    return path;
  }();
  return *folder;
}

}  // namespace lumo::fuzz
