/*
 * Fills in the identity from fixed version and protocol numbers, three strings of the resource
 * module and a product name held in the code.
 */
#include "twain/source_identity.h"

#include <cstring>

#include "platform/base/resources.h"
#include "platform/twain/twain_codes.h"
#include "twain/resource_module.h"

namespace lumo::twain {

namespace {

constexpr UINT kManufacturer = 0;
constexpr UINT kProductFamily = 1;
constexpr UINT kVersionInfo = 3;
constexpr char kProductName[] = "Orvik Vistrel";

}  // namespace

TW_IDENTITY LoadSourceIdentity() {
  TW_IDENTITY identity{};
  identity.Version.MajorNum = 1;
  identity.Version.MinorNum = 1;
  identity.Version.Language = TWLG_USA;
  identity.Version.Country = TWCY_USA;
  LoadStringA(ResourceModule(), kVersionInfo, identity.Version.Info, sizeof(TW_STR32));
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 6;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  LoadStringA(ResourceModule(), kManufacturer, identity.Manufacturer, sizeof(TW_STR32));
  LoadStringA(ResourceModule(), kProductFamily, identity.ProductFamily, sizeof(TW_STR32));
  // The product name does not come from the string table. sizeof counts the terminator, so 14
  // bytes are copied into the 34-byte field.
  std::memcpy(identity.ProductName, kProductName, sizeof kProductName);
  return identity;
}

}  // namespace lumo::twain
