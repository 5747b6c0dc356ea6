/*
 * Resolves an index to a module, loads it, fetches its table through the exported entry function
 * and keeps the table only if it passes the check.
 */
#include "platform/vfw/loaded_driver.h"

#include "platform/vfw/driver_list.h"

namespace lumo::vfw {
namespace {

bool Usable(const LumoCaptureDriverTable* t) {
  // The size is compared first, so the function pointers are read only from a table of the
  // expected size.
  return t != nullptr && t->size == sizeof(LumoCaptureDriverTable) && t->Open && t->Close &&
         t->GetCaps && t->GetFormat && t->SetFormat && t->GrabFrame && t->SourceDialog &&
         t->FormatDialog && t->ConfigDialog;
}

}  // namespace

LoadedDriver::~LoadedDriver() { Release(); }

bool LoadedDriver::Load(unsigned index) {
  // The previous module goes first, so a failed Load leaves no driver rather than the old one.
  Release();
  const std::string file = CaptureDriverFile(index);
  if (file.empty()) return false;
  module_ = LoadLibraryA(file.c_str());
  if (module_ == nullptr) return false;
  auto entry =
      reinterpret_cast<LumoCaptureDriverProc>(GetProcAddress(module_, kCaptureDriverExport));
  const LumoCaptureDriverTable* table = entry != nullptr ? entry() : nullptr;
  if (!Usable(table)) {
    Release();
    return false;
  }
  table_ = table;
  return true;
}

void LoadedDriver::Release() {
  // Cleared along with the module, because the table came from it and must not be used after
  // FreeLibrary.
  table_ = nullptr;
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

const char* LoadedDriver::description() const {
  return table_ != nullptr && table_->description != nullptr ? table_->description : "";
}

const char* LoadedDriver::version() const {
  return table_ != nullptr && table_->version != nullptr ? table_->version : "";
}

}  // namespace lumo::vfw
