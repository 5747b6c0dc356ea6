// Modules are ELF shared objects loaded with dlopen. A module record stands behind each HMODULE:
// the object's link map, its file, the export table and resources it carries, and the number
// of LoadLibrary references we hold on it.
//
// Lock order: the dynamic loader holds its own lock while it runs a library's constructors and
// destructors, and those may call back into this layer. So the table's lock is never held across
// a call into the loader (dlopen, dlclose, dlsym, dladdr, dl_iterate_phdr).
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

namespace lumo::base {

// What the loader told us of an object; shared with calls in progress, so they read it
// without the table's lock.
struct LoadedObject {
  link_map* map = nullptr;  // glibc's dlopen handle is the object's link map
  // The object as the loader names it: a link map freed with its object may be reused for
  // another one, and an unloaded object must not be reached through its old record.
  ElfW(Addr) base = 0;
  std::string loadedName;
  std::string path;
  bool searchable = false;  // dlsym may be given the link map
  const LumoModuleInfo* info = nullptr;
};

}  // namespace lumo::base

struct HINSTANCE__ {
  std::shared_ptr<const lumo::base::LoadedObject> object;
  int loads = 0;  // LoadLibrary references not yet freed
};

namespace lumo::base {
namespace {

std::mutex g_mutex;
std::unordered_map<link_map*, std::unique_ptr<HINSTANCE__>> g_byMap;
std::unordered_map<HINSTANCE__*, link_map*> g_records;
// LoadLibraryExA calls under way on this thread, and the module whose attach refused its load
// during one of them (LumoRefuseLoad).
thread_local int t_loadsUnderWay = 0;
thread_local HMODULE t_refused = nullptr;

std::string AbsolutePath(const char* path) {
  char resolved[PATH_MAX];
  if (path != nullptr && realpath(path, resolved) != nullptr) return resolved;
  return path != nullptr ? path : "";
}

const char* LoadedNameOf(const link_map* map) { return map->l_name != nullptr ? map->l_name : ""; }

// The object's own info block: a lookup on its handle may find a dependency's, so the symbol
// must lie in the object itself.
const LumoModuleInfo* FindInfo(link_map* map) {
  void* symbol = dlsym(map, "lumo_module_info");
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

bool IsStillLoaded(const LoadedObject& object) {
  return dl_iterate_phdr(
             [](dl_phdr_info* info, size_t, void* data) {
               const auto* wanted = static_cast<const LoadedObject*>(data);
               const char* name = info->dlpi_name != nullptr ? info->dlpi_name : "";
               return info->dlpi_addr == wanted->base && wanted->loadedName == name ? 1 : 0;
             },
             const_cast<LoadedObject*>(&object)) != 0;
}

// Caller holds g_mutex.
void ForgetRecord(HINSTANCE__* record) {
  link_map* map = record->object->map;
  g_records.erase(record);
  g_byMap.erase(map);
}

// The record of a live object's map, or null; a record left from an object that has gone and
// whose map now belongs to another is dropped. Caller holds g_mutex.
HINSTANCE__* RecordOfLiveMap(link_map* map) {
  auto found = g_byMap.find(map);
  if (found == g_byMap.end()) return nullptr;
  HINSTANCE__* record = found->second.get();
  if (record->object->base == map->l_addr && record->object->loadedName == LoadedNameOf(map)) {
    return record;
  }
  ForgetRecord(record);
  return nullptr;
}

// Finds or makes the record of a loaded object and adds `loads` references to it in the same
// step, so that no FreeLibrary can forget it in between.
HINSTANCE__* RecordFor(link_map* map, const char* fileName, int loads) {
  {
    std::lock_guard lock(g_mutex);
    if (HINSTANCE__* record = RecordOfLiveMap(map)) {
      record->loads += loads;
      return record;
    }
  }
  // First use: described outside the lock, as the loader's calls take the loader's lock.
  auto object = std::make_shared<LoadedObject>();
  object->map = map;
  object->base = map->l_addr;
  object->loadedName = LoadedNameOf(map);
  object->path = AbsolutePath(fileName);
  // A no-load open only names the object, which is mapped already; it also readies an object the
  // dynamic linker loaded as a dependency for lookups through its link map.
  if (void* named = dlopen(object->path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    object->searchable = named == map;
    if (object->searchable) object->info = FindInfo(map);
    dlclose(named);
  }

  std::lock_guard lock(g_mutex);
  HINSTANCE__* record = RecordOfLiveMap(map);  // another thread may have made it meanwhile
  if (record == nullptr) {
    auto made = std::make_unique<HINSTANCE__>();
    made->object = std::move(object);
    record = made.get();
    g_records.emplace(record, map);
    g_byMap.emplace(map, std::move(made));
  }
  record->loads += loads;
  return record;
}

HINSTANCE__* LiveRecord(HMODULE module) { return g_records.count(module) != 0 ? module : nullptr; }

// The object behind a handle while it is still loaded; otherwise null with
// ERROR_INVALID_HANDLE, and a record whose object has gone is forgotten.
std::shared_ptr<const LoadedObject> ObjectOf(HMODULE module) {
  std::shared_ptr<const LoadedObject> object;
  {
    std::lock_guard lock(g_mutex);
    if (HINSTANCE__* record = LiveRecord(module)) object = record->object;
  }
  if (object != nullptr && IsStillLoaded(*object)) return object;
  if (object != nullptr) {
    std::lock_guard lock(g_mutex);
    if (LiveRecord(module) != nullptr && module->object == object) ForgetRecord(module);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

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
  std::shared_ptr<const LoadedObject> object = ObjectOf(module);
  if (valid != nullptr) *valid = object != nullptr;
  return object != nullptr ? object->info : nullptr;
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
  return FailOnException<HMODULE>(nullptr, [&] { return RecordFor(map, where.dli_fname, 0); });
}

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE /*reserved*/, DWORD /*flags*/) {
  // Every library finds its dependencies next to itself first (RPATH $ORIGIN), which is the
  // altered search order; the flag changes nothing more here.
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return FailOnException<HMODULE>(nullptr, [&]() -> HMODULE {
    const std::string path = LocateLibrary(fileName);
    if (path.empty()) {
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    ++t_loadsUnderWay;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const HMODULE refused = t_refused;
    if (--t_loadsUnderWay == 0) t_refused = nullptr;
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
    HINSTANCE__* record = nullptr;
    try {
      record = RecordFor(map, path.c_str(), 1);
    } catch (...) {
      dlclose(handle);
      throw;
    }
    if (refused != record) return record;
    FreeLibrary(record);
    SetLastError(ERROR_DLL_INIT_FAILED);
    return nullptr;
  });
}

HMODULE LoadLibraryA(LPCSTR fileName) { return LoadLibraryExA(fileName, nullptr, 0); }

void LumoRefuseLoad(HMODULE module) {
  if (t_loadsUnderWay > 0) t_refused = module;
}

BOOL FreeLibrary(HMODULE module) {
  std::shared_ptr<const LoadedObject> object;
  {
    std::lock_guard lock(g_mutex);
    HINSTANCE__* record = LiveRecord(module);
    if (record == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (record->loads == 0) return TRUE;  // loaded by the dynamic linker, not by us
    --record->loads;
    object = record->object;
  }
  dlclose(object->map);  // runs the library's teardown when this was its last reference
  if (IsStillLoaded(*object)) return TRUE;  // by another reference or as a dependency
  std::lock_guard lock(g_mutex);
  HINSTANCE__* record = LiveRecord(module);
  if (record != nullptr && record->object == object && record->loads == 0) ForgetRecord(record);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  std::shared_ptr<const LoadedObject> object = ObjectOf(module);
  if (object == nullptr) return nullptr;
  // A null name is ordinal 0, which no table holds.
  const void* address = nullptr;
  if (object->info != nullptr) {
    const bool byOrdinal = IS_INTRESOURCE(procName);
    const uintptr_t ordinal = reinterpret_cast<uintptr_t>(procName);
    for (uint32_t i = 0; i < object->info->export_count && address == nullptr; ++i) {
      const LumoExport& entry = object->info->exports[i];
      if (byOrdinal ? entry.ordinal == ordinal : std::strcmp(entry.name, procName) == 0) {
        address = entry.address;
      }
    }
  } else if (!IS_INTRESOURCE(procName) && object->searchable) {
    address = dlsym(object->map, procName);  // a library without a table: its ELF symbols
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
    std::shared_ptr<const LoadedObject> object = ObjectOf(module);
    if (object == nullptr) return 0;
    path = object->path;
  }
  if (fileName == nullptr || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const size_t copied = std::min<size_t>(path.size(), size - 1);
  std::memcpy(fileName, path.data(), copied);
  fileName[copied] = '\0';
  if (copied == path.size()) return static_cast<DWORD>(copied);
  // Cut short: the whole buffer's size, which callers test for.
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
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
