// A private copy of LUMOPLUG.DLL in a folder of its own, with the plug-in folder beside it that
// a test fills with fake transport plug-ins. Each harness loads a fresh controller state.
#pragma once

#include <cstdint>
#include <string>

#include "controller/tests/controller_api.h"
#include "platform/base/modules.h"
#include "tests/support/scoped_env.h"

namespace lumo::controller_test {

using test::ScopedEnv;
using test::StageDir;
using test::TempDir;

class ControllerHarness {
 public:
  ControllerHarness();
  ~ControllerHarness();
  ControllerHarness(const ControllerHarness&) = delete;
  ControllerHarness& operator=(const ControllerHarness&) = delete;

  // Copies fake plug-in `variant` (FAKEFULL, FAKENOINFO, FAKEMINIMAL, FAKENOOPEN) into the
  // plug-in folder as `fileName`.
  void AddPlugIn(const char* variant, const std::string& fileName);
  // Copies the staged USB transport into the plug-in folder, as an installation has it.
  void AddInstalledTransport();
  void AddFile(const std::string& relativePath, const std::string& content);
  // Loads the controller copy and binds its exports; false when something is missing.
  bool Load();
  const ControllerApi& api() const { return api_; }
  std::string folder() const { return dir_.str(); }

 private:
  TempDir dir_;
  HMODULE module_ = nullptr;
  ControllerApi api_{};
};

}  // namespace lumo::controller_test
