/*
 * Loads the library and binds its exports by name into typed function pointers. The library member
 * is declared first, so it is constructed before module is taken from it and before the names are
 * bound.
 */
#include "transport/tests/busxfer_library.h"

namespace lumo::transport::test {

BusxferLibrary::BusxferLibrary() : library("LUMOPLUG/BUSXFER.DLL") {
  library.Bind("OpenTransDLL", OpenTransDLL);
  library.Bind("CloseTransDLL", CloseTransDLL);
  library.Bind("GetFrameTransDLL", GetFrameTransDLL);
  library.Bind("GetDMATransDLL", GetDMATransDLL);
  library.Bind("GetInfoTransDLL", GetInfoTransDLL);
  library.Bind("SettingTransDLL", SettingTransDLL);
  library.Bind("GetHardwareInformation", GetHardwareInformation);
  library.Bind("TransDLLSystemInformation", TransDLLSystemInformation);
}

}  // namespace lumo::transport::test
