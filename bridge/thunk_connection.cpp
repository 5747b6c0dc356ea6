#include "bridge/thunk_connection.h"

#include "bridge/lumothnk.h"
#include "platform/base/module_info.h"
#include "platform/base/modules.h"
#include "platform/base/thunks.h"

namespace lumo::bridge {
namespace {

template <typename Function>
FARPROC Entry(Function* function) {
  return reinterpret_cast<FARPROC>(function);
}

// In thunk-table order (ThunkIndex).
const FARPROC kEntries[] = {
    Entry(&LUMOPLUG_MultiThreadControl),
    Entry(&LUMOPLUG_GetHardwareInformation),
    Entry(&LUMOPLUG_GetCCDInformation),
    Entry(&LUMOPLUG_GetNumberOfVideoSize),
    Entry(&LUMOPLUG_RegisterSaveVideoFormat),
    Entry(&LUMOPLUG_RegisterSaveVideoSource),
    Entry(&LUMOPLUG_SetCSVideoSource),
    Entry(&LUMOPLUG_GetCSVideoSource),
    Entry(&LUMOPLUG_SetCSVideoFormat),
    Entry(&LUMOPLUG_GetCSVideoFormat),
    Entry(&LUMOPLUG_VideoFormatDialog),
    Entry(&LUMOPLUG_VideoSourceDialog),
    Entry(&LUMOPLUG_ConfigDialog),
    Entry(&LUMOPLUG_ConfigRemove),
    Entry(&LUMOPLUG_GetDestFormat),
    Entry(&LUMOPLUG_InitDestBIHeader),
    Entry(&LUMOPLUG_CheckDestFormat),
    Entry(&LUMOPLUG_ConfigInit),
    Entry(&LUMOPLUG_ClosePlugIn),
    Entry(&LUMOPLUG_OpenPlugIn),
    Entry(&LUMOPLUG_CaptureFromDevice),
};
static_assert(sizeof kEntries / sizeof kEntries[0] == kThunkEntryCount);

const ThunkData32 kThunkData{kThunkEntryCount, kEntries};

// Connects at load and disconnects at unload, as the library's attach and detach notifications.
// Defined after the table it registers, so the table is ready first.
class ThunkConnection {
 public:
  // Without the connection the 16-bit side cannot reach the bridge, so the load fails.
  ThunkConnection()
      : connected_(ThunkConnect32(&kThunkData, kThunkDataName, kModule16, kModule32,
                                  LumoThisModule(), DLL_PROCESS_ATTACH) != FALSE) {
    if (!connected_) LumoRefuseLoad(LumoThisModule());
  }
  ~ThunkConnection() {
    if (connected_) {
      ThunkConnect32(&kThunkData, kThunkDataName, kModule16, kModule32, LumoThisModule(),
                     DLL_PROCESS_DETACH);
    }
  }
  ThunkConnection(const ThunkConnection&) = delete;
  ThunkConnection& operator=(const ThunkConnection&) = delete;

  bool connected() const { return connected_; }

 private:
  const bool connected_;
};

const ThunkConnection theConnection;

}  // namespace

bool ThunkConnected() { return theConnection.connected(); }

}  // namespace lumo::bridge
