// The registered 32-bit halves, by thunk-data name. The table's lock is never held across
// LoadLibraryA or FreeLibrary: the 32-bit half registers from its own load notification.
#include "platform/base/thunks.h"

#include <strings.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

// Pairs the two halves of a thunk by name. ThunkConnect32 adds or removes an entry in a
// process-wide list guarded by a mutex. ThunkConnect16 looks the name up, loads the 32-bit module
// if there is no entry, checks both module names, and gives the caller the table together with a
// module reference that is held until detach. Injected failures are counted for the whole process,
// while the nesting depth is kept per thread.
struct Registration {
  std::string thunkDataName;
  std::string module16;
  std::string module32;
  const ThunkData32* table = nullptr;
  HINSTANCE instance = nullptr;
};

struct Registrations {
  std::mutex mutex;
  std::vector<Registration> entries;
};

// Never destroyed: a 32-bit half may detach while the process exits.
Registrations& TheRegistrations() {
  static Registrations* registrations = new Registrations;
  return *registrations;
}

std::atomic<int> pendingConnectFailures{0};
thread_local int nesting = 0;

// Takes one injected failure if there is any. A failed exchange reloads pending, so two threads
// racing for a count of 1 get one true and one false, and the count does not fall below zero.
bool ConsumeConnectFailure() {
  int pending = pendingConnectFailures.load();
  while (pending > 0) {
    if (pendingConnectFailures.compare_exchange_weak(pending, pending - 1)) return true;
  }
  return false;
}

bool SameModuleName(const std::string& registered, LPCSTR given) {
  return strcasecmp(registered.c_str(), given) == 0;
}

bool Find(LPCSTR thunkDataName, Registration& found) {
  Registrations& all = TheRegistrations();
  std::lock_guard lock(all.mutex);
  for (const Registration& entry : all.entries) {
    // Thunk-data names must match exactly, case included, unlike module names.
    if (entry.thunkDataName == thunkDataName) {
      // Copied out because the entry may be erased as soon as the lock is released.
      found = entry;
      return true;
    }
  }
  return false;
}

// One more LoadLibrary reference on a module that is loaded already.
HMODULE AddReference(HINSTANCE instance) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
  // A length that fills the buffer means the path may be cut off, and loading it could name
  // another file.
  if (length == 0 || length >= sizeof path) return nullptr;
  return LoadLibraryA(path);
}

BOOL Register(const ThunkData32* thunkData, LPCSTR thunkDataName, LPCSTR module16, LPCSTR module32,
              HINSTANCE instance) {
  if (thunkData == nullptr || thunkData->entries == nullptr || thunkDataName == nullptr ||
      module16 == nullptr || module32 == nullptr || instance == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Comes after the argument checks, so a call with missing arguments does not use up an injected
  // failure.
  if (ConsumeConnectFailure()) {
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  }
  Registrations& all = TheRegistrations();
  // Covers both the search and the insertion, so two attaches cannot register the same name.
  std::lock_guard lock(all.mutex);
  for (const Registration& entry : all.entries) {
    if (entry.thunkDataName == thunkDataName) {
      SetLastError(ERROR_ALREADY_EXISTS);
      return FALSE;
    }
  }
  all.entries.push_back({thunkDataName, module16, module32, thunkData, instance});
  return TRUE;
}

BOOL Withdraw(const ThunkData32* thunkData, LPCSTR thunkDataName) {
  Registrations& all = TheRegistrations();
  std::lock_guard lock(all.mutex);
  for (auto entry = all.entries.begin(); entry != all.entries.end(); ++entry) {
    // The null test must come first, since a std::string cannot be compared with a null pointer.
    // The table pointer identifies the owner of the entry.
    if (thunkDataName != nullptr && entry->thunkDataName == thunkDataName &&
        entry->table == thunkData) {
      all.entries.erase(entry);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL Connect(ThunkData16* thunkData, LPCSTR thunkDataName, LPCSTR module16, LPCSTR module32) {
  if (thunkData == nullptr || thunkDataName == nullptr || module16 == nullptr ||
      module32 == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (thunkData->module32 != nullptr) {  // a second attach would leak the first reference
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  Registration registered;
  HMODULE reference = nullptr;
  if (Find(thunkDataName, registered)) {
    reference = AddReference(registered.instance);
    if (reference == nullptr) return FALSE;
  } else {
    // Loading the 32-bit half runs its attach notification, which registers it.
    reference = LoadLibraryA(module32);
    if (reference == nullptr) return FALSE;
    // The library loaded but registered nothing under this name, so the reference just taken is
    // given back.
    if (!Find(thunkDataName, registered)) {
      FreeLibrary(reference);
      SetLastError(ERROR_MOD_NOT_FOUND);
      return FALSE;
    }
  }
  if (!SameModuleName(registered.module16, module16) ||
      !SameModuleName(registered.module32, module32)) {
    // Either branch above left one reference, so a mismatch must release it.
    FreeLibrary(reference);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The caller's record is written only on success, so a failed attach leaves it as it was and can
  // be tried again.
  thunkData->table = registered.table;
  thunkData->module32 = reference;
  return TRUE;
}

BOOL Disconnect(ThunkData16* thunkData) {
  if (thunkData == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The fields are cleared before the release, because FreeLibrary may unload the module that
  // holds the table. A second detach finds null, frees nothing and still succeeds.
  HMODULE reference = thunkData->module32;
  thunkData->table = nullptr;
  thunkData->module32 = nullptr;
  if (reference != nullptr) FreeLibrary(reference);
  return TRUE;
}

}  // namespace

// Replaces the pending count instead of adding to it; a negative count becomes 0.
void FailNextThunkConnects(int count) { pendingConnectFailures.store(count > 0 ? count : 0); }

int ThunkNesting() { return nesting; }

}  // namespace lumo::base

using namespace lumo::base;

BOOL ThunkConnect32(const ThunkData32* thunkData, LPCSTR thunkDataName, LPCSTR module16,
                    LPCSTR module32, HINSTANCE instance, DWORD reason) {
  return FailOnException<BOOL>(FALSE, [&] {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        return Register(thunkData, thunkDataName, module16, module32, instance);
      case DLL_PROCESS_DETACH:
        return Withdraw(thunkData, thunkDataName);
      // Other reasons, such as thread notifications, need no work and count as success.
      default:
        return TRUE;
    }
  });
}

BOOL ThunkConnect16(ThunkData16* thunkData, LPCSTR thunkDataName, LPCSTR module16, LPCSTR module32,
                    HINSTANCE /*instance*/, DWORD reason) {
  return FailOnException<BOOL>(FALSE, [&] {
    switch (reason) {
      case DLL_PROCESS_ATTACH:
        return Connect(thunkData, thunkDataName, module16, module32);
      case DLL_PROCESS_DETACH:
        return Disconnect(thunkData);
      default:
        return TRUE;
    }
  });
}

void K32Thk1632Prolog() { ++nesting; }

void K32Thk1632Epilog() {
  // An epilog without its prolog leaves the depth at 0, so the next prolog still counts from
  // there.
  if (nesting > 0) --nesting;
}

LPVOID MapSLFix(SEGPTR address) { return address; }

// Nothing needs undoing, because MapSLFix returns the address it was given.
void UnMapSLFixArray(DWORD /*count*/, SEGPTR* /*addresses*/) {}

HANDLE WOWHandle32(WORD handle, WOW_HANDLE_TYPE /*type*/) {
  // Going through an unsigned type fills the upper bits with zeros: 0xFFFF stays 0xFFFF and does
  // not become -1.
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handle));
}
