/*
 * Builds a folder holding a copy of the controller and the plug-ins a test asks for, then loads
 * that copy and binds its exports. Files have to be added before the controller looks for them.
 */
#include "controller/tests/controller_harness.h"

#include <filesystem>
#include <fstream>

namespace lumo::controller_test {
namespace fs = std::filesystem;

ControllerHarness::ControllerHarness() {
  fs::copy_file(StageDir() / "lib/lumo/LUMOPLUG.DLL", dir_.path() / "LUMOPLUG.DLL");
}

ControllerHarness::~ControllerHarness() {
  // Runs before the members are destroyed, so the DLL is unloaded while its folder object still
  // exists.
  if (module_ != nullptr) FreeLibrary(module_);
}

// A file name already in use makes copy_file throw. A name such as "../LUMO_JPN.DLL" lands beside
// the controller instead.
void ControllerHarness::AddPlugIn(const char* variant, const std::string& fileName) {
  fs::create_directories(dir_.path() / "LUMOPLUG");
  fs::copy_file(StageDir() / "lib/lumo/controller-tests" / (std::string(variant) + ".DLL"),
                dir_.path() / "LUMOPLUG" / fileName);
}

void ControllerHarness::AddInstalledTransport() {
  fs::create_directories(dir_.path() / "LUMOPLUG");
  fs::copy_file(StageDir() / "lib/lumo/LUMOPLUG/BUSXFER.DLL", dir_.path() / "LUMOPLUG/BUSXFER.DLL");
}

void ControllerHarness::AddFile(const std::string& relativePath, const std::string& content) {
  const fs::path path = dir_.path() / relativePath;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

bool ControllerHarness::Load() {
  module_ = LoadLibraryA((dir_.path() / "LUMOPLUG.DLL").c_str());
  if (module_ == nullptr) return false;
  return BindControllerApi(module_, api_);
}

}  // namespace lumo::controller_test
