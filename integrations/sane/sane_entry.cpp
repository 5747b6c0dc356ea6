// The SANE entry points. Each checks its handle and arguments, so any call in any order returns
// a status, and none lets an exception out.
#include <new>

#include "integrations/sane/backend.h"
#include "integrations/sane/debug_log.h"
#include "integrations/sane/sane_lumo.h"

using lumo::sane::Backend;
using lumo::sane::CameraHandle;
using lumo::sane::DebugLog;
using lumo::sane::kDebugCalls;

namespace {

// Keeps C++ exceptions from crossing the C interface, where the caller could not handle them. The
// call runs before this returns, so the lambdas below may capture their arguments by reference.
template <typename Call>
SANE_Status Guarded(const char* name, Call call) {
  DebugLog(kDebugCalls, "%s", name);
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return SANE_STATUS_NO_MEM;
  } catch (...) {
    // Any other exception has no closer SANE status and is reported as an I/O error.
    return SANE_STATUS_IO_ERROR;
  }
}

// For the calls on an open device.
template <typename Call>
SANE_Status OnHandle(const char* name, SANE_Handle handle, Call call) {
  // The lookup happens inside the guard, so an exception from it becomes a status as well. The
  // call gets a reference only when a camera was found.
  return Guarded(name, [&] {
    CameraHandle* camera = Backend::Instance().Find(handle);
    return camera != nullptr ? call(*camera) : SANE_STATUS_INVAL;
  });
}

}  // namespace

// The authorisation callback is left unnamed and is never used.
SANE_Status sane_lumo_init(SANE_Int* version_code, SANE_Auth_Callback) {
  return Guarded("sane_init", [&] { return Backend::Instance().Init(version_code); });
}

void sane_lumo_exit(void) {
  // SANE gives this call no result, so the status only satisfies Guarded, and an exception ends
  // here with no word to the program.
  Guarded("sane_exit", [] {
    Backend::Instance().Exit();
    return SANE_STATUS_GOOD;
  });
}

// The flag asking for local devices only is ignored, so it makes no difference to the list.
SANE_Status sane_lumo_get_devices(const SANE_Device*** device_list, SANE_Bool) {
  return Guarded("sane_get_devices", [&] { return Backend::Instance().GetDevices(device_list); });
}

SANE_Status sane_lumo_open(SANE_String_Const devicename, SANE_Handle* handle) {
  return Guarded("sane_open", [&] { return Backend::Instance().Open(devicename, handle); });
}

void sane_lumo_close(SANE_Handle handle) {
  Guarded("sane_close", [&] {
    Backend::Instance().Close(handle);
    return SANE_STATUS_GOOD;
  });
}

const SANE_Option_Descriptor* sane_lumo_get_option_descriptor(SANE_Handle handle, SANE_Int option) {
  // Goes round Guarded because the result is a pointer and not a status; the call also leaves no
  // message at the calls level. An unknown handle gives null, like an option number out of range.
  const CameraHandle* camera = Backend::Instance().Find(handle);
  return camera != nullptr ? camera->OptionDescriptor(option) : nullptr;
}

SANE_Status sane_lumo_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action,
                                     void* value, SANE_Int* info) {
  return OnHandle("sane_control_option", handle, [&](CameraHandle& camera) {
    return camera.ControlOption(option, action, value, info);
  });
}

SANE_Status sane_lumo_get_parameters(SANE_Handle handle, SANE_Parameters* params) {
  return OnHandle("sane_get_parameters", handle,
                  [&](CameraHandle& camera) { return camera.Parameters(params); });
}

SANE_Status sane_lumo_start(SANE_Handle handle) {
  return OnHandle("sane_start", handle, [](CameraHandle& camera) { return camera.Start(); });
}

SANE_Status sane_lumo_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length,
                           SANE_Int* length) {
  // Cleared before the handle is looked up, so a call refused for its handle still reports no
  // bytes.
  if (length != nullptr) *length = 0;
  return OnHandle("sane_read", handle,
                  [&](CameraHandle& camera) { return camera.Read(data, max_length, length); });
}

// May come from a signal handler: no lock, no allocation, no message.
void sane_lumo_cancel(SANE_Handle handle) {
  // Guarded would print through stdio, which a signal handler may not use. An unknown handle is
  // ignored, as there is no status to return.
  if (CameraHandle* camera = Backend::Instance().Find(handle)) camera->Cancel();
}

SANE_Status sane_lumo_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking) {
  return OnHandle("sane_set_io_mode", handle,
                  [&](CameraHandle& camera) { return camera.SetIoMode(non_blocking); });
}

SANE_Status sane_lumo_get_select_fd(SANE_Handle handle, SANE_Int* fd) {
  return OnHandle("sane_get_select_fd", handle,
                  [&](CameraHandle& camera) { return camera.SelectFd(fd); });
}

SANE_String_Const sane_lumo_strstatus(SANE_Status status) {
  // There is no default case, so a compiler can warn when a status is left out; numbers outside
  // the enumeration reach the last line. The texts are literals, which the caller must not free.
  switch (status) {
    case SANE_STATUS_GOOD:
      return "Success";
    case SANE_STATUS_UNSUPPORTED:
      return "Operation not supported";
    case SANE_STATUS_CANCELLED:
      return "Operation was cancelled";
    case SANE_STATUS_DEVICE_BUSY:
      return "Device busy";
    case SANE_STATUS_INVAL:
      return "Invalid argument";
    case SANE_STATUS_EOF:
      return "End of file reached";
    case SANE_STATUS_JAMMED:
      return "Document feeder jammed";
    case SANE_STATUS_NO_DOCS:
      return "Document feeder out of documents";
    case SANE_STATUS_COVER_OPEN:
      return "Scanner cover is open";
    case SANE_STATUS_IO_ERROR:
      return "Error during device I/O";
    case SANE_STATUS_NO_MEM:
      return "Out of memory";
    case SANE_STATUS_ACCESS_DENIED:
      return "Access to resource has been denied";
  }
  return "Unknown SANE status code";
}
