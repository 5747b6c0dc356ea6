// A library of the staged tree, loaded through the platform as its clients load it, bound by
// its given export names, and freed with this object.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/modules.h"

namespace lumo::test {

class StagedLibrary {
 public:
  // `file` is relative to lib/lumo of the staged tree; a library that does not load fails the
  // test.
  explicit StagedLibrary(const std::filesystem::path& file);
  ~StagedLibrary();
  StagedLibrary(const StagedLibrary&) = delete;
  StagedLibrary& operator=(const StagedLibrary&) = delete;

  HMODULE module() const { return module_; }

  // Binds an export by its given name; a missing one fails the test.
  template <typename Function>
  void Bind(const char* name, Function*& function) const {
    function = reinterpret_cast<Function*>(GetProcAddress(module_, name));
    EXPECT_NE(function, nullptr) << name;
  }

 private:
  HMODULE module_ = nullptr;
};

}  // namespace lumo::test
