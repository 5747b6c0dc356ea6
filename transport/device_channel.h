// Driver channels: device paths formatted from a profile's path format, opened as files.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

namespace lumo::transport {

constexpr int kDeviceNumberCount = 10;

// The path format with the device number in place of its first "%d". Only that placeholder is
// filled; everything else is copied as it stands, so a format from a resource cannot make the
// formatting read arguments that are not there.
void FormatDevicePath(const char* format, int device, char* path, size_t size);

// Opens the channel for reading and writing, shared for both, as an existing file; returns
// INVALID_HANDLE_VALUE when it does not open.
HANDLE OpenChannel(const char* path);

}  // namespace lumo::transport
