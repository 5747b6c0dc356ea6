// What the transport tells its caller about the opened camera: the size table, the exposure
// defaults and bounds, and the sensor's colour-filter type. Crosses library boundaries, so the
// layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/size_table_entry.h"

constexpr int kDeviceProfileMaxRows = 32;
constexpr uint16_t kDeviceProfileRecordSize = 1824;

struct DeviceProfile {
  uint16_t RecordSize;  // always kDeviceProfileRecordSize
  uint16_t RowCount;    // valid rows (0-32); rows past it are left as they were
  SizeTableEntry Rows[kDeviceProfileMaxRows];
  int32_t NominalPacketSize;  // informational; the driver's packet size is what counts
  uint16_t ShutterMin;
  uint16_t ShutterMax;
  uint16_t ShutterDefault;
  uint16_t GainMin;
  uint16_t GainMax;
  uint16_t GainDefault;
  int32_t ProfileReserved1;
  int32_t ProfileReserved2;
  int32_t CfaType;  // 512 selects the luminance/colour-difference engines, others Bayer
};

static_assert(sizeof(DeviceProfile) == kDeviceProfileRecordSize);
static_assert(offsetof(DeviceProfile, RecordSize) == 0);
static_assert(offsetof(DeviceProfile, RowCount) == 2);
static_assert(offsetof(DeviceProfile, Rows) == 4);
static_assert(offsetof(DeviceProfile, NominalPacketSize) == 1796);
static_assert(offsetof(DeviceProfile, ShutterMin) == 1800);
static_assert(offsetof(DeviceProfile, ShutterMax) == 1802);
static_assert(offsetof(DeviceProfile, ShutterDefault) == 1804);
static_assert(offsetof(DeviceProfile, GainMin) == 1806);
static_assert(offsetof(DeviceProfile, GainMax) == 1808);
static_assert(offsetof(DeviceProfile, GainDefault) == 1810);
static_assert(offsetof(DeviceProfile, ProfileReserved1) == 1812);
static_assert(offsetof(DeviceProfile, ProfileReserved2) == 1816);
static_assert(offsetof(DeviceProfile, CfaType) == 1820);
