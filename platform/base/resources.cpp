// Resources come from the module's own table, found through its handle.
#include "platform/base/resources.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/base/module_table.h"

namespace {

// Tells two failures apart: a handle that ModuleInfoOf does not accept gives ERROR_INVALID_HANDLE,
// a valid module without info or without a table gives ERROR_RESOURCE_DATA_NOT_FOUND. The error is
// set here, so callers just return their own zero or null.
const LumoResourceTable* TableOf(HMODULE module) {
  bool valid = false;
  const LumoModuleInfo* info = lumo::base::ModuleInfoOf(module, &valid);
  if (!valid) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (info == nullptr || info->resources == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return info->resources;
}

// A resource name or type: an integer id, "#123", or a text compared without case.
bool NameMatches(LPCSTR wanted, const char* name, uint32_t id) {
  // This test must come first: an integer id is not a pointer to text, and reading wanted[0] from
  // it would be a wild access.
  if (IS_INTRESOURCE(wanted)) return name == nullptr && id == reinterpret_cast<uintptr_t>(wanted);
  if (wanted[0] == '#') {
    char* end = nullptr;
    const unsigned long number = std::strtoul(wanted + 1, &end, 10);
    // The whole rest must be digits: "#12x" matches nothing and is not tried as a text name
    // either.
    return *end == '\0' && name == nullptr && id == number;
  }
  return name != nullptr && strcasecmp(name, wanted) == 0;
}

}  // namespace

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Emptied before the lookup, so a caller that ignores a failure still has a terminated string.
  buffer[0] = '\0';
  const LumoResourceTable* table = TableOf(instance);
  if (table == nullptr) return 0;
  for (uint32_t i = 0; i < table->string_count; ++i) {
    if (table->strings[i].id != id) continue;
    const char* text = table->strings[i].text;
    // One byte is kept for the terminator: "Hello" with size 4 copies "Hel" and returns 3. The
    // check above keeps size - 1 from going negative.
    const size_t copied = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return 0;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  if (name == nullptr || type == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const LumoResourceTable* table = TableOf(module);
  if (table == nullptr) return nullptr;
  for (uint32_t i = 0; i < table->resource_count; ++i) {
    const LumoResource& entry = table->resources[i];
    if (NameMatches(type, entry.type_name, entry.type_id) &&
        NameMatches(name, entry.name, entry.name_id)) {
      // The handle is the address of the table entry itself, which LoadResource and SizeofResource
      // cast back. Nothing is allocated, so there is nothing to release.
      return reinterpret_cast<HRSRC>(const_cast<LumoResource*>(&entry));
    }
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(reinterpret_cast<const LumoResource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
  if (resource == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const LumoResource*>(resource)->size;
}
