#include "transport/tests/busxfer_library.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

namespace lumo::transport::test {
namespace {

template <typename Function>
void Bind(HMODULE module, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(GetProcAddress(module, name));
  EXPECT_NE(function, nullptr) << name;
}

}  // namespace

BusxferLibrary::BusxferLibrary() {
  const auto path = lumo::test::StageDir() / "lib" / "lumo" / "LUMOPLUG" / "BUSXFER.DLL";
  module = LoadLibraryA(path.c_str());
  if (module == nullptr) {
    ADD_FAILURE() << "cannot load " << path;
    return;
  }
  Bind(module, "OpenTransDLL", OpenTransDLL);
  Bind(module, "CloseTransDLL", CloseTransDLL);
  Bind(module, "GetFrameTransDLL", GetFrameTransDLL);
  Bind(module, "GetDMATransDLL", GetDMATransDLL);
  Bind(module, "GetInfoTransDLL", GetInfoTransDLL);
  Bind(module, "SettingTransDLL", SettingTransDLL);
  Bind(module, "GetHardwareInformation", GetHardwareInformation);
  Bind(module, "TransDLLSystemInformation", TransDLLSystemInformation);
}

BusxferLibrary::~BusxferLibrary() {
  if (module != nullptr) FreeLibrary(module);
}

}  // namespace lumo::transport::test
