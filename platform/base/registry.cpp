/*
 * Serves the Windows registry calls for HKEY_CURRENT_USER from a hive file, with one lock around
 * the handle table and the hive. A handle stands for a path, not for a key object, so a call looks
 * its key up again in the hive as it is at that moment. Reads go through Resolve, which loads the
 * hive and checks the handle's key, and then copy the answer out. Writes do their work inside
 * HiveFile::Update, where the key is looked up once more before anything changes. Once a handle's
 * key is found to be gone, or is deleted here, the handle answers ERROR_KEY_DELETED until it is
 * closed.
 */
#include "platform/base/registry.h"

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <string_view>

#include "platform/base/files.h"
#include "platform/base/hive_file.h"

namespace lumo::base {
namespace {

// Both ends belong to the range: 0x80000000 to 0x80000006 are root keys and never entries of the
// handle table.
constexpr uintptr_t kFirstPredefinedKey = 0x80000000;
constexpr uintptr_t kLastPredefinedKey = 0x80000006;

// Holds a path rather than a pointer into the hive, so it stays usable when the hive is loaded
// again. The deleted mark is never cleared: a key made later under the same path needs a new
// handle.
struct OpenKey {
  KeyPath path;
  bool deleted = false;
};

// The mutex guards the other fields; Guarded takes it for the length of a call.
struct Registry {
  std::mutex mutex;
  HiveFile file;
  std::map<uintptr_t, OpenKey> open;
  uintptr_t nextHandle = 0x1000;
};

// Never destroyed: other libraries may still read settings while the process exits.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

bool IsPredefined(HKEY key) {
  auto value = reinterpret_cast<uintptr_t>(key);
  return value >= kFirstPredefinedKey && value <= kLastPredefinedKey;
}

// Judges the whole path, the handle's own part included, so depth cannot build up past
// kMaxKeyDepth by creating keys step by step through handles. An empty path passes.
bool IsWritablePath(const KeyPath& path) {
  if (path.size() > kMaxKeyDepth) return false;
  for (const std::string& name : path) {
    if (!IsWritableName(name)) return false;
  }
  return true;
}

// A key handle as its path, without looking at the hive. `entry` is null for the root.
LONG HandlePath(Registry& registry, HKEY key, LONG foreignRootError, KeyPath& path,
                OpenKey*& entry) {
  entry = nullptr;
  if (key == HKEY_CURRENT_USER) {
    path.clear();
    return ERROR_SUCCESS;
  }
  // The other roots have no data here. Callers choose the error: opening and reading pass
  // ERROR_FILE_NOT_FOUND, creating, setting and deleting pass ERROR_ACCESS_DENIED.
  if (IsPredefined(key)) return foreignRootError;
  auto it = registry.open.find(reinterpret_cast<uintptr_t>(key));
  if (it == registry.open.end()) return ERROR_INVALID_HANDLE;
  if (it->second.deleted) return ERROR_KEY_DELETED;
  entry = &it->second;
  path = entry->path;
  return ERROR_SUCCESS;
}

// The key an open handle names, or null when it has gone (the handle stays deleted).
template <typename HiveT>
auto FindOpenKey(HiveT& hive, const KeyPath& path, OpenKey* entry) {
  auto* found = hive.Find(path);
  // The root has no entry to mark. For an open handle the mark makes HandlePath refuse it from now
  // on, before the hive is looked at.
  if (found == nullptr && entry != nullptr) entry->deleted = true;
  return found;
}

// The hive pointer is borrowed from the registry's file and used only within the locked call that
// loaded it.
struct Resolved {
  const Hive* hive = nullptr;
  KeyPath base;  // the handle's own key
  KeyPath path;  // with `subKey` appended
  OpenKey* entry = nullptr;
};

// Resolves `key` plus `subKey` against the hive as it is now.
LONG Resolve(Registry& registry, HKEY key, LPCSTR subKey, LONG foreignRootError,
             Resolved& resolved) {
  LONG result = HandlePath(registry, key, foreignRootError, resolved.base, resolved.entry);
  if (result != ERROR_SUCCESS) return result;
  result = registry.file.Load(&resolved.hive);
  if (result != ERROR_SUCCESS) return result;
  // The handle's own key is checked before the subkey is added, so a lost handle gives
  // ERROR_KEY_DELETED. Whether the full path exists is left to the caller, as creating a key
  // expects that it may not.
  if (FindOpenKey(*resolved.hive, resolved.base, resolved.entry) == nullptr) {
    return ERROR_KEY_DELETED;
  }
  resolved.path = resolved.base;
  if (subKey != nullptr) {
    for (std::string& name : SplitKeyPath(subKey)) resolved.path.push_back(std::move(name));
  }
  return ERROR_SUCCESS;
}

// Values only go up (0x1000, 0x1008, ...), so a closed handle's value does not come back to name
// another key.
HKEY AddHandle(Registry& registry, KeyPath path) {
  uintptr_t value = registry.nextHandle;
  registry.nextHandle += 8;
  // Steps over the root keys: a counter reaching 0x80000000 continues at 0x80000008, since a
  // handle in that range would be taken for a root.
  if (registry.nextHandle >= kFirstPredefinedKey && registry.nextHandle <= kLastPredefinedKey) {
    registry.nextHandle = kLastPredefinedKey + 2;
  }
  registry.open[value] = OpenKey{std::move(path), false};
  return reinterpret_cast<HKEY>(value);
}

// True for the top key itself and for what lies below it: with top A, B the paths A, B and A, B, C
// match, while A alone is too short. An empty top matches every path.
bool IsWithin(const KeyPath& path, const KeyPath& top) {
  if (path.size() < top.size()) return false;
  for (size_t i = 0; i < top.size(); ++i) {
    if (!NamesEqual(path[i], top[i])) return false;
  }
  return true;
}

// A string_view must not be built from a null pointer; null and an empty string name the same
// value.
std::string_view ValueName(LPCSTR name) { return name == nullptr ? std::string_view() : name; }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// A text is handed out with its terminator even when it was stored without one.
LONG CopyValueData(const HiveValue& value, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  // A text of 3 bytes without a final zero needs 4, one stored with its zero needs just its own
  // size, and an empty text needs 1.
  bool addTerminator = IsText(value.type) && (value.data.empty() || value.data.back() != 0);
  DWORD needed = static_cast<DWORD>(value.data.size() + (addTerminator ? 1 : 0));
  if (type != nullptr) *type = value.type;
  // Without a buffer this is a size query, which succeeds even when the size is not wanted either.
  if (data == nullptr) {
    if (dataSize != nullptr) *dataSize = needed;
    return ERROR_SUCCESS;
  }
  // Callers have already refused a buffer without a size. The type is set by now, so it is valid
  // along with ERROR_MORE_DATA.
  if (*dataSize < needed) {
    *dataSize = needed;
    return ERROR_MORE_DATA;
  }
  if (!value.data.empty()) std::memcpy(data, value.data.data(), value.data.size());
  if (addTerminator) data[value.data.size()] = 0;
  *dataSize = needed;
  return ERROR_SUCCESS;
}

// The size is a capacity with room for the terminator on the way in and a length without it on
// success. For a 3-letter name, 3 is too small and becomes 4 with ERROR_MORE_DATA; 4 fits and
// becomes 3.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD size) {
  if (*size <= name.size()) {
    *size = static_cast<DWORD>(name.size() + 1);
    return ERROR_MORE_DATA;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  *size = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Runs one entry point under the registry's lock; nothing thrown leaves it.
template <typename Body>
LONG Guarded(Body&& body) {
  try {
    Registry& registry = TheRegistry();
    // The mutex is not recursive, so a body must not call another registry entry point.
    std::lock_guard lock(registry.mutex);
    return body(registry);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

}  // namespace
}  // namespace lumo::base

using namespace lumo::base;

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, void*, PHKEY result,
                     LPDWORD disposition) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, subKey, ERROR_ACCESS_DENIED, resolved);
    if (status != ERROR_SUCCESS) return status;
    // Checked even when the key exists. The casts here and below give the lambda's returns one
    // type, which its deduced return type requires.
    if (!IsWritablePath(resolved.path)) return static_cast<LONG>(ERROR_INVALID_PARAMETER);
    bool created = false;
    if (resolved.hive->Find(resolved.path) == nullptr) {
      status = registry.file.Update([&](Hive& hive, bool& changed) {
        // Looks for the handle's key again in the hive being changed, so that creating a subkey
        // does not bring back a parent that has gone.
        if (FindOpenKey(hive, resolved.base, resolved.entry) == nullptr) {
          return static_cast<LONG>(ERROR_KEY_DELETED);
        }
        hive.Create(resolved.path, &created);
        changed = created;
        return ERROR_SUCCESS;
      });
      // No handle has been added yet, so a failed write leaves the result null.
      if (status != ERROR_SUCCESS) return status;
    }
    *result = AddHandle(registry, std::move(resolved.path));
    if (disposition != nullptr) {
      *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
  });
}

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (result == nullptr) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, subKey, ERROR_FILE_NOT_FOUND, resolved);
    if (status != ERROR_SUCCESS) return status;
    // A missing key gets no handle, and opening never writes to the hive.
    if (resolved.hive->Find(resolved.path) == nullptr) {
      return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    *result = AddHandle(registry, std::move(resolved.path));
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY key) {
  return Guarded([&](Registry& registry) {
    // Root handles are not in the table, so closing one succeeds and changes nothing. Other
    // handles are dropped without a look at the hive, so one whose key was deleted can still be
    // closed.
    if (IsPredefined(key)) return ERROR_SUCCESS;
    return registry.open.erase(reinterpret_cast<uintptr_t>(key)) != 0
               ? ERROR_SUCCESS
               : static_cast<LONG>(ERROR_INVALID_HANDLE);
  });
}

LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize) {
  if (data != nullptr && dataSize == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, nullptr, ERROR_FILE_NOT_FOUND, resolved);
    if (status != ERROR_SUCCESS) return status;
    // With no subkey the path is the handle's own key, which Resolve has just found, so Find does
    // not return null here.
    const HiveValue* value = resolved.hive->Find(resolved.path)->FindValue(ValueName(valueName));
    if (value == nullptr) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    return CopyValueData(*value, type, data, dataSize);
  });
}

LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                    DWORD dataSize) {
  if (data == nullptr && dataSize != 0) return ERROR_INVALID_PARAMETER;
  std::string_view name = ValueName(valueName);
  if (!IsWritableName(name)) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Registry& registry) {
    KeyPath path;
    OpenKey* entry = nullptr;
    // Takes only the path, without loading the hive; whether the key still exists is settled
    // inside Update.
    LONG status = HandlePath(registry, key, ERROR_ACCESS_DENIED, path, entry);
    if (status != ERROR_SUCCESS) return status;
    std::vector<BYTE> bytes(data, data + dataSize);
    return registry.file.Update([&](Hive& hive, bool& changed) {
      HiveKey* target = FindOpenKey(hive, path, entry);
      if (target == nullptr) return static_cast<LONG>(ERROR_KEY_DELETED);
      const HiveValue* old = target->FindValue(name);
      // Compared before the bytes are moved away below. Writing the same type and data again
      // counts as no change, while the same bytes under another type do count.
      changed = old == nullptr || old->type != type || old->data != bytes;
      if (changed) target->SetValue(name, type, std::move(bytes));
      return ERROR_SUCCESS;
    });
  });
}

LONG RegDeleteValueA(HKEY key, LPCSTR valueName) {
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, nullptr, ERROR_ACCESS_DENIED, resolved);
    if (status != ERROR_SUCCESS) return status;
    std::string_view name = ValueName(valueName);
    // A missing value is answered here, without starting an update.
    if (resolved.hive->Find(resolved.path)->FindValue(name) == nullptr) {
      return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    return registry.file.Update([&](Hive& hive, bool& changed) {
      HiveKey* target = FindOpenKey(hive, resolved.path, resolved.entry);
      if (target == nullptr) return static_cast<LONG>(ERROR_KEY_DELETED);
      changed = target->RemoveValue(name);
      return changed ? ERROR_SUCCESS : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
  });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (subKey == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, subKey, ERROR_ACCESS_DENIED, resolved);
    if (status != ERROR_SUCCESS) return status;
    // The root itself cannot be deleted.
    if (resolved.path.empty()) return static_cast<LONG>(ERROR_ACCESS_DENIED);
    if (resolved.hive->Find(resolved.path) == nullptr) {
      return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    }
    status = registry.file.Update([&](Hive& hive, bool& changed) {
      if (FindOpenKey(hive, resolved.base, resolved.entry) == nullptr) {
        return static_cast<LONG>(ERROR_KEY_DELETED);
      }
      changed = hive.Remove(resolved.path);
      return changed ? ERROR_SUCCESS : static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    });
    if (status != ERROR_SUCCESS) return status;
    // Only after the update succeeded: handles on the key and on keys below it are marked, so
    // making the same path again does not revive them.
    for (auto& [handle, open] : registry.open) {
      if (IsWithin(open.path, resolved.path)) open.deleted = true;
    }
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass,
                   LPDWORD classSize, FILETIME* lastWriteTime) {
  if (name == nullptr || nameSize == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, nullptr, ERROR_FILE_NOT_FOUND, resolved);
    if (status != ERROR_SUCCESS) return status;
    const auto& subkeys = resolved.hive->Find(resolved.path)->subkeys();
    // The index is a position in the subkeys as they are now, so adding or deleting keys between
    // calls can shift what an index means.
    if (index >= subkeys.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    status = CopyName(std::next(subkeys.begin(), index)->second->name(), name, nameSize);
    if (status != ERROR_SUCCESS) return status;
    // Reports an empty class and a zero write time. These outputs stay untouched when the name did
    // not fit.
    if (keyClass != nullptr && classSize != nullptr && *classSize > 0) keyClass[0] = '\0';
    if (classSize != nullptr) *classSize = 0;
    if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{};
    return ERROR_SUCCESS;
  });
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataSize) {
  if (name == nullptr || nameSize == nullptr || (data != nullptr && dataSize == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  return Guarded([&](Registry& registry) {
    Resolved resolved;
    LONG status = Resolve(registry, key, nullptr, ERROR_FILE_NOT_FOUND, resolved);
    if (status != ERROR_SUCCESS) return status;
    const auto& values = resolved.hive->Find(resolved.path)->values();
    if (index >= values.size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    const HiveValue& value = values[index];
    status = CopyName(value.name, name, nameSize);
    if (status != ERROR_SUCCESS) return status;
    // When only the data does not fit, the name is already copied and its size now holds the
    // length, so a caller must set the capacity again before retrying.
    return CopyValueData(value, type, data, dataSize);
  });
}
