// What every module built by this tree carries: its export table (given name, ordinal, address)
// and its resources. The build generates the table from the module's export file.
#pragma once

#include "platform/base/types.h"

extern "C" {

struct LumoExport {
  const char* name;  // the given name, decorated where the platform decorates it
  uint32_t ordinal;
  const void* address;
};

struct LumoStringResource {
  uint32_t id;
  const char* text;  // in the platform's ANSI code page
};

// One resource of any other type. Integer types and names have a null text and their id set.
struct LumoResource {
  const char* type_name;
  uint32_t type_id;
  const char* name;
  uint32_t name_id;
  const void* data;
  uint32_t size;
};

struct LumoResourceTable {
  uint32_t string_count;
  const LumoStringResource* strings;
  uint32_t resource_count;
  const LumoResource* resources;
};

constexpr uint32_t LUMO_MODULE_INFO_MAGIC = 0x4F4D554C;  // "LUMO"

struct LumoModuleInfo {
  uint32_t magic;
  uint32_t export_count;
  const LumoExport* exports;
  const LumoResourceTable* resources;  // null when the module has none
};

// The module record of the loaded object that holds `address`; created on first use, so a module
// loaded by the dynamic linker or by an outside dlopen has a handle too.
__attribute__((visibility("default"))) HMODULE LumoModuleFromAddress(const void* address);

// The module this code is linked into. Every module built by this tree defines its own.
__attribute__((visibility("hidden"))) HMODULE LumoThisModule();
}
