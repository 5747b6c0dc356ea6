// The names device paths start with ("\\.\LUMODRV0\..."): which exist now, and the device each
// leads to. A program learns from them which cameras are plugged without opening any.
#pragma once

#include "platform/base/modules.h"

// With a null `deviceName`, fills `targetPath` with every name, each terminated, and one more
// terminator at the end; otherwise with the device that `deviceName` leads to, compared without
// case. Returns the characters stored, terminators included; 0 on failure
// (ERROR_INSUFFICIENT_BUFFER, or ERROR_FILE_NOT_FOUND for an unknown name).
LUMO_BASE_API DWORD QueryDosDeviceA(LPCSTR deviceName, LPSTR targetPath, DWORD max);
