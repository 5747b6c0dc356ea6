// Modules are ELF shared objects loaded with dlopen. A module record stands behind each HMODULE:
// the object's link map, its file, the export table and resources it carries, and the number
// of LoadLibrary references we hold on it.
#include "platform/base/modules.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/last_error.h"
#include "platform/base/module_table.h"

struct HINSTANCE__ {
  link_map* map = nullptr;
  void* handle = nullptr;  // a dlopen handle on the object, for symbol lookups
  std::string path;
  const LumoModuleInfo* info = nullptr;
  int loads = 0;  // LoadLibrary references not yet freed
};

namespace lumo::base {
namespace {

std::mutex g_mutex;
std::unordered_map<link_map*, std::unique_ptr<HINSTANCE__>> g_byMap;
std::unordered_map<HINSTANCE__*, link_map*> g_records;

std::string AbsolutePath(const char* path) {
  char resolved[PATH_MAX];
  if (path != nullptr && realpath(path, resolved) != nullptr) return resolved;
  return path != nullptr ? path : "";
}

// The object's own info block: a lookup on its handle may find a dependency's, so the symbol
// must lie in the object itself.
const LumoModuleInfo* FindInfo(void* handle, link_map* map) {
  void* symbol = dlsym(handle, "lumo_module_info");
  if (symbol == nullptr) return nullptr;
  Dl_info where;
  link_map* owner = nullptr;
  if (dladdr1(symbol, &where, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      owner != map) {
    return nullptr;
  }
  auto* info = static_cast<const LumoModuleInfo*>(symbol);
  return info->magic == LUMO_MODULE_INFO_MAGIC ? info : nullptr;
}

// Finds or makes the record of a loaded object. Caller holds g_mutex.
HINSTANCE__* RecordFor(link_map* map, const char* fileName, void* handle) {
  auto found = g_byMap.find(map);
  if (found != g_byMap.end()) return found->second.get();
  auto record = std::make_unique<HINSTANCE__>();
  record->map = map;
  record->path = AbsolutePath(fileName);
  record->handle = handle;
  if (record->handle == nullptr && !record->path.empty()) {
    // A no-load open only names the object; it is already mapped and stays so while linked.
    record->handle = dlopen(record->path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (record->handle != nullptr) dlclose(record->handle);
  }
  if (record->handle != nullptr) record->info = FindInfo(record->handle, map);
  HINSTANCE__* result = record.get();
  g_records.emplace(result, map);
  g_byMap.emplace(map, std::move(record));
  return result;
}

HINSTANCE__* LiveRecord(HMODULE module) { return g_records.count(module) != 0 ? module : nullptr; }

std::string Folder(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ProgramPath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The file a LoadLibrary name stands for, or empty when there is none.
std::string LocateLibrary(const char* name) {
  if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr) {
    std::string path = HostPath(name);
    return IsRegularFile(path) ? path : std::string();
  }
  char cwd[PATH_MAX];
  std::vector<std::string> folders = {Folder(ProgramPath())};
  if (getcwd(cwd, sizeof cwd) != nullptr) folders.emplace_back(cwd);
  folders.emplace_back(PlatformLibraryFolder());
  for (const std::string& folder : folders) {
    std::string path = HostPath((folder + "/" + name).c_str());
    if (IsRegularFile(path)) return path;
  }
  return {};
}

}  // namespace

const char* PlatformLibraryFolder() {
  static const std::string folder = [] {
    Dl_info where;
    if (dladdr(reinterpret_cast<void*>(&PlatformLibraryFolder), &where) == 0)
      return std::string(".");
    return Folder(AbsolutePath(where.dli_fname));
  }();
  return folder.c_str();
}

const LumoModuleInfo* ModuleInfoOf(HMODULE module, bool* valid) {
  std::lock_guard lock(g_mutex);
  HINSTANCE__* record = LiveRecord(module);
  if (valid != nullptr) *valid = record != nullptr;
  return record != nullptr ? record->info : nullptr;
}

}  // namespace lumo::base

using namespace lumo::base;

HMODULE LumoModuleFromAddress(const void* address) {
  Dl_info where;
  link_map* map = nullptr;
  if (address == nullptr ||
      dladdr1(address, &where, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 ||
      map == nullptr) {
    return nullptr;
  }
  std::lock_guard lock(g_mutex);
  return RecordFor(map, where.dli_fname, nullptr);
}

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE /*reserved*/, DWORD /*flags*/) {
  // Every library finds its dependencies next to itself first (RPATH $ORIGIN), which is the
  // altered search order; the flag changes nothing more here.
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::string path = LocateLibrary(fileName);
  if (path.empty()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    const bool dependencyMissing = why != nullptr &&
                                   std::strstr(why, "cannot open shared") != nullptr &&
                                   std::strstr(why, path.c_str()) == nullptr;
    SetLastError(dependencyMissing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
    dlclose(handle);
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  std::lock_guard lock(g_mutex);
  HINSTANCE__* record = RecordFor(map, path.c_str(), handle);
  if (record->handle == nullptr) {
    record->handle = handle;
    record->info = FindInfo(handle, map);
  }
  ++record->loads;
  return record;
}

HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE module) {
  void* handle = nullptr;
  std::string path;
  {
    std::lock_guard lock(g_mutex);
    HINSTANCE__* record = LiveRecord(module);
    if (record == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (record->loads == 0) return TRUE;  // loaded by the dynamic linker, not by us
    --record->loads;
    handle = record->handle;
    path = record->path;
  }
  // Unloading runs the library's own teardown, which may call back into this layer.
  dlclose(handle);  // glibc's handle is the link map: one per object, counted
  void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (still != nullptr) {
    dlclose(still);  // still loaded: by another reference or as a dependency
    return TRUE;
  }
  std::lock_guard lock(g_mutex);
  HINSTANCE__* record = LiveRecord(module);
  if (record != nullptr && record->loads == 0) {
    link_map* map = record->map;
    g_records.erase(record);
    g_byMap.erase(map);
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  std::lock_guard lock(g_mutex);
  HINSTANCE__* record = LiveRecord(module);
  if (record == nullptr || procName == nullptr) {
    SetLastError(record == nullptr ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const void* address = nullptr;
  if (record->info != nullptr) {
    const bool byOrdinal = IS_INTRESOURCE(procName);
    const uintptr_t ordinal = reinterpret_cast<uintptr_t>(procName);
    for (uint32_t i = 0; i < record->info->export_count && address == nullptr; ++i) {
      const LumoExport& entry = record->info->exports[i];
      if (byOrdinal ? entry.ordinal == ordinal : std::strcmp(entry.name, procName) == 0) {
        address = entry.address;
      }
    }
  } else if (!IS_INTRESOURCE(procName) && record->handle != nullptr) {
    address = dlsym(record->handle, procName);  // a library without a table: its ELF symbols
  }
  if (address == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(const_cast<void*>(address));
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  std::string path;
  if (module == nullptr) {
    path = ProgramPath();
  } else {
    std::lock_guard lock(g_mutex);
    HINSTANCE__* record = LiveRecord(module);
    if (record == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    path = record->path;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const size_t copied = std::min<size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), copied);
  fileName[copied] = '\0';
  if (copied < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<DWORD>(copied);
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
  struct Search {
    const char* name;
    const void* address;
  } search{moduleName, nullptr};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* wanted = static_cast<Search*>(data);
        const char* file = info->dlpi_name != nullptr ? info->dlpi_name : "";
        const bool program = *file == '\0';
        if (wanted->name == nullptr ? !program : program) return 0;
        if (wanted->name != nullptr) {
          const char* slash = std::strrchr(file, '/');
          if (strcasecmp(slash != nullptr ? slash + 1 : file, wanted->name) != 0) return 0;
        }
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          if (info->dlpi_phdr[i].p_type == PT_LOAD) {
            wanted->address =
                reinterpret_cast<const void*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            return 1;
          }
        }
        return 0;
      },
      &search);
  if (search.address == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return LumoModuleFromAddress(search.address);
}
