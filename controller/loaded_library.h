// A library loaded with its own folder searched first for its dependencies, unloaded with the
// object.
#pragma once

#include <utility>

#include "platform/base/modules.h"

namespace lumo::controller {

class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  explicit LoadedLibrary(const char* path)
      : module_(LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) {}
  LoadedLibrary(LoadedLibrary&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
  LoadedLibrary& operator=(LoadedLibrary&& other) noexcept {
    std::swap(module_, other.module_);
    return *this;
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  explicit operator bool() const { return module_ != nullptr; }
  // Forgets the library without unloading it.
  void Abandon() { module_ = nullptr; }

  template <typename Function>
  Function Find(const char* name) const {
    return reinterpret_cast<Function>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace lumo::controller
