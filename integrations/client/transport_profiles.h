// The device profiles as the transport's string table holds them: which channel path each opens
// and which camera model it stands for.
#pragma once

#include <string>
#include <vector>

#include "common/size_table_entry.h"
#include "platform/base/types.h"

namespace lumo::capture {

struct TransportProfile {
  std::string pathFormat;  // "\\.\LUMODRV%d\Channel2": one "%d" for the device number
  std::string model;       // "LUMO-L1 [640x480]"
  bool hasFirstRow = false;
  SizeTableEntry firstRow{};
};

// In profile order; empty when `transport` carries no profile table.
std::vector<TransportProfile> LoadTransportProfiles(HMODULE transport);

// The path a profile's format names for device number `device`. The format comes from another
// library, so the number is put in by hand rather than by printf.
std::string DevicePath(const std::string& pathFormat, int device);

// The number of devices the driver names (LUMODRV0 to LUMODRV9).
constexpr int kDeviceNumbers = 10;

}  // namespace lumo::capture
