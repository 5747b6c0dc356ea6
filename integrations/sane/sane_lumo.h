// The backend's SANE 1.0 interface under the names SANE's dll backend binds: sane_lumo_*.
#pragma once

#include <sane/sane.h>

// C linkage keeps the names unmangled so that they can be looked up by name in the loaded library,
// and the visibility attribute exports them even when the build hides symbols by default.
#define LUMO_SANE_API extern "C" __attribute__((visibility("default")))

// The callback is part of the SANE signature and is accepted without being called.
LUMO_SANE_API SANE_Status sane_lumo_init(SANE_Int* version_code, SANE_Auth_Callback authorize);
LUMO_SANE_API void sane_lumo_exit(void);
LUMO_SANE_API SANE_Status sane_lumo_get_devices(const SANE_Device*** device_list,
                                                SANE_Bool local_only);
LUMO_SANE_API SANE_Status sane_lumo_open(SANE_String_Const devicename, SANE_Handle* handle);
LUMO_SANE_API void sane_lumo_close(SANE_Handle handle);
// Returns null for an unknown handle or option, having no status to give.
LUMO_SANE_API const SANE_Option_Descriptor* sane_lumo_get_option_descriptor(SANE_Handle handle,
                                                                            SANE_Int option);
LUMO_SANE_API SANE_Status sane_lumo_control_option(SANE_Handle handle, SANE_Int option,
                                                   SANE_Action action, void* value, SANE_Int* info);
LUMO_SANE_API SANE_Status sane_lumo_get_parameters(SANE_Handle handle, SANE_Parameters* params);
LUMO_SANE_API SANE_Status sane_lumo_start(SANE_Handle handle);
// Sets the length to 0 before anything else, when a length pointer is given.
LUMO_SANE_API SANE_Status sane_lumo_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length,
                                         SANE_Int* length);
LUMO_SANE_API void sane_lumo_cancel(SANE_Handle handle);
LUMO_SANE_API SANE_Status sane_lumo_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking);
LUMO_SANE_API SANE_Status sane_lumo_get_select_fd(SANE_Handle handle, SANE_Int* fd);
// Needs no handle and no earlier init.
LUMO_SANE_API SANE_String_Const sane_lumo_strstatus(SANE_Status status);
