/*
 * Reads device profiles out of the transport library's string table and matches channel paths
 * against them. TransportLibrary keeps the module loaded while its strings are read. The profiles
 * hold copies of the text, so they stay valid after it is unloaded.
 */
#include "integrations/client/transport_profiles.h"

#include <cstdlib>

#include "platform/base/resources.h"

namespace lumo::capture {

namespace {

// The transport's string table: the profile count, then per profile n the lines from
// 1000 + 100 n (path format at +0, rows from +11) and the model name 101 + n.
constexpr UINT kProfileCountId = 100;
constexpr UINT kModelNameId = 101;
constexpr UINT kProfileBaseId = 1000;
constexpr UINT kProfileStride = 100;
constexpr UINT kFirstRowLine = 11;
constexpr int kRowColumns = 14;
constexpr const char* kDeviceNumberSlot = "%d";

std::string LoadText(HMODULE module, UINT id) {
  char text[256];
  // A missing string gives empty text, which the callers turn into a zero count or a zero row.
  return LoadStringA(module, id, text, sizeof text) > 0 ? std::string(text) : std::string();
}

// A row line: 14 numbers separated by commas.
SizeTableEntry ParseRow(const std::string& line) {
  SizeTableEntry row{};
  int32_t* columns = &row.SensorLeft;
  const char* p = line.c_str();
  for (int i = 0; i < kRowColumns; ++i) {
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    // A line with too few numbers yields an all-zero row, never a half-filled one.
    if (end == p) return SizeTableEntry{};
    columns[i] = static_cast<int32_t>(value);
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return row;
}

}  // namespace

std::string TransportProfile::ChannelPath(int deviceNumber) const {
  const size_t slot = pathFormat.find(kDeviceNumberSlot);
  // Without a slot every device number gives the same path.
  if (slot == std::string::npos) return pathFormat;
  std::string path = pathFormat.substr(0, slot);
  // The 2 skips the "%d" itself; with device 3, "LUMODRV%d" becomes "LUMODRV3".
  path.append(std::to_string(deviceNumber)).append(pathFormat, slot + 2, std::string::npos);
  return path;
}

bool TransportProfile::OwnsChannel(const std::string& path) const {
  // Builds each possible path and compares it exactly, letter case included.
  for (int d = 0; d < kDeviceNumbers; ++d) {
    if (ChannelPath(d) == path) return true;
  }
  return false;
}

std::vector<TransportProfile> ReadTransportProfiles(HMODULE module) {
  std::vector<TransportProfile> profiles;
  const int count = std::atoi(LoadText(module, kProfileCountId).c_str());
  for (int n = 0; n < count; ++n) {
    // Profile 2, for example, has its path format at 1200, its first row at 1211 and its model
    // name at 103.
    const UINT base = kProfileBaseId + kProfileStride * static_cast<UINT>(n);
    profiles.push_back({n, LoadText(module, base), LoadText(module, kModelNameId + UINT(n)),
                        ParseRow(LoadText(module, base + kFirstRowLine))});
  }
  return profiles;
}

std::unique_ptr<TransportLibrary> TransportLibrary::Load() {
  const std::string path = std::string(base::PlatformLibraryFolder()) + "/LUMOPLUG/BUSXFER.DLL";
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) return nullptr;
  // The constructor is private, which rules out std::make_unique. From here the object owns the
  // module and frees it once.
  return std::unique_ptr<TransportLibrary>(new TransportLibrary(module));
}

TransportLibrary::~TransportLibrary() { FreeLibrary(module_); }

}  // namespace lumo::capture
