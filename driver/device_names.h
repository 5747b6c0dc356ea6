// The names of device number n: the device object "\Device\LUMODRV<n>" and its link
// "\DosDevices\LUMODRV<n>", each ending in the one digit n.
#pragma once

#include "driver/device_extension.h"

// "\Device\LUMODRV" and one digit, with the terminator.
constexpr size_t kDeviceNameLength = 17;
constexpr int kDeviceNumbers = 10;

void FormatDeviceName(int number, WCHAR (&name)[kDeviceNameLength]);
void FormatLinkName(int number, WCHAR (&name)[kLinkNameLength]);
// The number a link name of the form above ends in.
int DeviceNumberOfLink(const WCHAR (&link)[kLinkNameLength]);
