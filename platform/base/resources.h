// Resources compiled into a module and looked up through its handle, so a language library can
// supply them instead.
#pragma once

#include "platform/base/module_info.h"
#include "platform/base/modules.h"

// Standard resource types used by the system.
constexpr WORD RT_CURSOR = 1;
constexpr WORD RT_BITMAP = 2;
constexpr WORD RT_ICON = 3;
constexpr WORD RT_DIALOG = 5;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_RCDATA = 10;
constexpr WORD RT_GROUP_CURSOR = 12;
constexpr WORD RT_GROUP_ICON = 14;

// Defines the resource table of the module this source is linked into.
#define LUMO_MODULE_RESOURCES extern "C" const LumoResourceTable lumo_module_resources

// Copies string `id` into `buffer` (at most size - 1 characters, always terminated) and returns
// the number of characters copied; 0 when the module has no such string.
LUMO_BASE_API int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
LUMO_BASE_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
LUMO_BASE_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LUMO_BASE_API LPVOID LockResource(HGLOBAL data);
LUMO_BASE_API DWORD SizeofResource(HMODULE module, HRSRC resource);
