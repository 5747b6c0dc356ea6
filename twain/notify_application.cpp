/*
 * Sends one DG_CONTROL / DAT_NULL message to the application, preferring the entry point already
 * at hand over loading the manager library.
 */
#include "twain/notify_application.h"

#include "platform/base/modules.h"
#include "platform/twain/twain_codes.h"

namespace lumo::twain {

void NotifyApplication(const TW_ENTRYPOINT& manager, TW_IDENTITY* source, TW_IDENTITY* application,
                       TW_UINT16 msg) {
  if (manager.DSM_Entry != nullptr) {
    manager.DSM_Entry(source, application, DG_CONTROL, DAT_NULL, msg, nullptr);
    return;
  }
  HMODULE library = LoadLibraryA("TWAIN_32.DLL");
  if (library == nullptr) return;
  auto entry = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(library, "DSM_Entry"));
  if (entry != nullptr) entry(source, application, DG_CONTROL, DAT_NULL, msg, nullptr);
  // Released only after the call, because `entry` points into the library's code.
  FreeLibrary(library);
}

}  // namespace lumo::twain
