#include "integrations/client/camera_identity.h"

#include <cstdlib>
#include <cstring>

#include "platform/base/resources.h"

namespace lumo::capture {

namespace {

// The transport's string table: the profile count, then per profile n the lines from
// 1000 + 100 n (path format at +0, row count at +10, rows from +11) and the model name 101 + n.
constexpr UINT kProfileCountId = 100;
constexpr UINT kModelNameId = 101;
constexpr UINT kProfileBaseId = 1000;
constexpr UINT kProfileStride = 100;
constexpr UINT kFirstRowLine = 11;
constexpr int kDeviceNumbers = 10;
constexpr int kRowColumns = 14;

std::string LoadText(HMODULE module, UINT id) {
  char text[256];
  return LoadStringA(module, id, text, sizeof text) > 0 ? std::string(text) : std::string();
}

// A row line: 14 numbers separated by commas.
bool ParseRow(const std::string& line, SizeTableEntry* row) {
  int32_t* columns = &row->SensorLeft;
  const char* p = line.c_str();
  for (int i = 0; i < kRowColumns; ++i) {
    char* end = nullptr;
    columns[i] = static_cast<int32_t>(std::strtol(p, &end, 10));
    if (end == p) return false;
    p = end;
    while (*p == ',' || *p == ' ') ++p;
  }
  return true;
}

bool SameRow(const SizeTableEntry& a, const SizeTableEntry& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The format holds one "%d" for the device number; it is filled in by hand rather than handed to
// printf, since it comes from another library.
bool PathFits(const std::string& format, const std::string& device) {
  const size_t slot = format.find("%d");
  if (slot == std::string::npos) return format == device;
  for (int d = 0; d < kDeviceNumbers; ++d) {
    std::string path = format.substr(0, slot);
    path.append(std::to_string(d)).append(format, slot + 2, std::string::npos);
    if (device == path) return true;
  }
  return false;
}

std::string DevicePath(const ControllerBinding& controller) {
  char report[1024];
  if (controller.GetHardwareInfo(report, sizeof report) == 0) return {};
  const char* device = std::strstr(report, "Device: ");
  if (device == nullptr) return {};
  device += std::strlen("Device: ");
  return std::string(device, std::strcspn(device, "\r\n"));
}

}  // namespace

CameraIdentity IdentifyCamera(const ControllerBinding& controller) {
  CameraIdentity identity{DevicePath(controller), "unknown"};
  HMODULE transport = GetModuleHandleA("BUSXFER.DLL");
  SizeTableEntry firstRow{};
  if (transport == nullptr || controller.GetCCDInformation(0x80, &firstRow) == 0) {
    return identity;
  }
  const int profiles = std::atoi(LoadText(transport, kProfileCountId).c_str());
  for (int n = 0; n < profiles; ++n) {
    const UINT base = kProfileBaseId + kProfileStride * static_cast<UINT>(n);
    SizeTableEntry row{};
    if (!ParseRow(LoadText(transport, base + kFirstRowLine), &row) || !SameRow(row, firstRow)) {
      continue;
    }
    if (!identity.device.empty() && !PathFits(LoadText(transport, base), identity.device)) {
      continue;
    }
    identity.profile = LoadText(transport, kModelNameId + static_cast<UINT>(n));
    break;
  }
  return identity;
}

}  // namespace lumo::capture
