#include "integrations/client/transport_profiles.h"

#include <cstdlib>

#include "platform/base/resources.h"

namespace lumo::capture {

namespace {

// The profile count, then per profile n the lines from 1000 + 100 n (path format at +0, rows
// from +11) and the model name at 101 + n.
constexpr UINT kProfileCountId = 100;
constexpr UINT kModelNameId = 101;
constexpr UINT kProfileBaseId = 1000;
constexpr UINT kProfileStride = 100;
constexpr UINT kFirstRowLine = 11;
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

}  // namespace

std::vector<TransportProfile> LoadTransportProfiles(HMODULE transport) {
  std::vector<TransportProfile> profiles;
  if (transport == nullptr) return profiles;
  const int count = std::atoi(LoadText(transport, kProfileCountId).c_str());
  for (int n = 0; n < count; ++n) {
    const UINT base = kProfileBaseId + kProfileStride * static_cast<UINT>(n);
    TransportProfile profile;
    profile.pathFormat = LoadText(transport, base);
    profile.model = LoadText(transport, kModelNameId + static_cast<UINT>(n));
    profile.hasFirstRow = ParseRow(LoadText(transport, base + kFirstRowLine), &profile.firstRow);
    profiles.push_back(std::move(profile));
  }
  return profiles;
}

std::string DevicePath(const std::string& pathFormat, int device) {
  const size_t slot = pathFormat.find("%d");
  if (slot == std::string::npos) return pathFormat;
  std::string path = pathFormat.substr(0, slot);
  return path.append(std::to_string(device)).append(pathFormat, slot + 2, std::string::npos);
}

}  // namespace lumo::capture
