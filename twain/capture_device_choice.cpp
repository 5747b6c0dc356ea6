/*
 * Scans the Video for Windows driver slots and accepts those whose description passes a name test
 * or an optional check function. ChooseCaptureDriverAtStart gathers the inputs, the check from a
 * library and the last name from the registry, and ChooseCaptureDriver does the selection. The
 * library must stay loaded during the scan because the check's code lies in it. A process-wide
 * counter records the checks.
 */
#include "twain/capture_device_choice.h"

#include <atomic>

#include "platform/base/modules.h"
#include "platform/base/registry.h"
#include "platform/vfw/vfw.h"
#include "twain/source_settings.h"

namespace lumo::twain {

namespace {

constexpr char kStoredDriverValue[] = "CaptureDevice";
constexpr char kDeviceListFile[] = "lumo32dc.dll";
constexpr size_t kNameBytes = 128;
constexpr size_t kVersionBytes = 20;
constexpr size_t kModulePathChars = 260;

// Atomic, so it can be read while another thread is choosing. It wraps from 65535 to 0.
std::atomic<uint16_t> g_checkCount{0};

// Folds only A to Z, independent of the locale; other bytes must match exactly.
char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first `length` characters of both are equal without regard to case (a shorter text
// differs).
bool StartsWithFolded(const std::string& text, const char* prefix, size_t length) {
  if (text.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (FoldCase(text[i]) != FoldCase(prefix[i])) return false;
  }
  return true;
}

bool EqualFolded(const std::string& a, const std::string& b) {
  return a.size() == b.size() && StartsWithFolded(a, b.c_str(), b.size());
}

std::string StoredDriverName() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  // The spare zero byte ends a string that was stored without a terminator. A value longer than
  // 128 bytes makes the query fail and counts as no stored name.
  char name[kNameBytes + 1] = {};
  DWORD size = kNameBytes;
  DWORD type = 0;
  const LONG result = RegQueryValueExA(key, kStoredDriverValue, nullptr, &type,
                                       reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_SZ) return {};
  return name;
}

std::string DeviceListPath(HMODULE beside) {
  char path[kModulePathChars + 1] = {};
  const DWORD length = GetModuleFileNameA(beside, path, kModulePathChars);
  // A path that does not fit is cut and reported with the full buffer size, so that length counts
  // as failure.
  if (length == 0 || length >= kModulePathChars) return {};
  std::string folder(path, length);
  const size_t separator = folder.find_last_of("\\/");
  if (separator == std::string::npos) return {};
  // Keeps the separator: C:\Apps\x.dll gives C:\Apps\lumo32dc.dll.
  return folder.substr(0, separator + 1) + kDeviceListFile;
}

}  // namespace

std::string CaptureDriverDescription(unsigned index) {
  char name[kNameBytes] = {};
  char version[kVersionBytes] = {};
  if (!capGetDriverDescriptionA(static_cast<WORD>(index), name, sizeof name, version,
                                sizeof version))
    return {};
  return name;
}

bool IsFamilyDescription(const std::string& description) {
  // The lengths include the leading space: " LUMO USB" passes, "Lumo USB" does not.
  return StartsWithFolded(description, " Lumo", 5) || StartsWithFolded(description, " Mirel", 6);
}

CaptureDriverChoice ChooseCaptureDriver(CertificationCheck check, const std::string& stored) {
  CaptureDriverChoice choice;
  for (unsigned index = 0; index < kCaptureDriverSlots; ++index) {
    const std::string description = CaptureDriverDescription(index);
    // An empty slot does not end the scan, so accepted may hold 0 and 3, and a position in it is
    // not a driver index.
    if (description.empty()) continue;
    // Asked about every described driver, whatever the name tests decide.
    bool certified = false;
    if (check != nullptr) {
      ++g_checkCount;
      certified = check(description.c_str()) == 1;
    }
    if (!IsFamilyDescription(description) && !certified) continue;
    choice.accepted.push_back(static_cast<uint8_t>(index));
    // The scan continues after a match, so of two accepted drivers with the same description the
    // later one is chosen.
    if (!stored.empty() && EqualFolded(description, stored)) {
      choice.chosen = static_cast<int16_t>(index);
      choice.description = description;
    }
  }
  // Without a match the first accepted driver is taken. If none was accepted, chosen stays -1 and
  // the description empty.
  if (choice.chosen < 0 && !choice.accepted.empty()) {
    choice.chosen = choice.accepted.front();
    choice.description = CaptureDriverDescription(static_cast<unsigned>(choice.chosen));
  }
  return choice;
}

CaptureDriverChoice ChooseCaptureDriverAtStart(HMODULE beside) {
  const std::string path = DeviceListPath(beside);
  HMODULE list = path.empty() ? nullptr : LoadLibraryA(path.c_str());
  const auto check =
      list != nullptr
          ? reinterpret_cast<CertificationCheck>(GetProcAddress(list, "QueryCertification"))
          : nullptr;
  CaptureDriverChoice choice = ChooseCaptureDriver(check, StoredDriverName());
  // Comes after the choice, which keeps no pointer into the library.
  if (list != nullptr) FreeLibrary(list);
  return choice;
}

uint16_t CertificationCheckCount() { return g_checkCount.load(); }

}  // namespace lumo::twain
