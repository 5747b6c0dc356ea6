#include "twain/notify_application.h"

#include "platform/base/modules.h"
#include "platform/twain/twain_codes.h"

namespace lumo::twain {

void NotifyApplication(TW_IDENTITY* source, TW_IDENTITY* application, TW_UINT16 msg) {
  HMODULE manager = LoadLibraryA("TWAIN_32.DLL");
  if (manager == nullptr) return;
  auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(manager, "DSM_Entry"));
  if (entry != nullptr) entry(source, application, DG_CONTROL, DAT_NULL, msg, nullptr);
  FreeLibrary(manager);
}

}  // namespace lumo::twain
