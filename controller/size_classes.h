// The camera's size table seen as size classes: what each row delivers, which row belongs to a
// class, and which row the camera is actually set to for a class, zoom and quality.
#pragma once

#include <cstdint>
#include <optional>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/device_profile.h"

namespace lumo::controller {

enum SizeClass : int {
  kSizeFull = 0,
  kSizeHalf = 1,
  kSizeQuarter = 2,
  kSizeCif = 3,
  kSizeQcif = 4,
  kSizeDouble = 5,
};

// SizeFlags bits; the table-wide ones are always read from row 0.
constexpr int32_t kSplitTable = 0x2;
constexpr int32_t kScaledSizes = 0x8;
constexpr int32_t kFixedGain = 0x10;

struct PictureSize {
  int32_t width;
  int32_t height;
  bool operator==(const PictureSize&) const = default;
};

// The class named by the row's size code, or none for a code outside the six.
std::optional<int> SizeClassOfRow(const SizeTableEntry& row);
// The picture rectangle a row leaves at LUMOCLR's defaults.
PictureSize PictureSizeOf(const SizeTableEntry& row);
// The bitmap size the controller delivers from a row.
PictureSize OutputSizeOf(const DeviceProfile& profile, const SizeTableEntry& row);

// RowCount, never more than the record holds.
int ValidRowCount(const DeviceProfile& profile);
// True when the table splits into sensor windows and whole-field rows.
bool HasSplitTable(const DeviceProfile& profile);
// The first row of class `sizeClass` (rows without a class count as Full); none when absent.
std::optional<int> FindClassRow(const DeviceProfile& profile, int sizeClass);
// As FindClassRow, with row 0 standing in for a missing class.
int ClassRow(const DeviceProfile& profile, int sizeClass);
// The first row whose output size is width x height.
std::optional<int> RowForOutputSize(const DeviceProfile& profile, int32_t width, int32_t height);
// The number of size choices offered to a user: a split table offers each class once.
int NumberOfVideoSizes(const DeviceProfile& profile);

// Chooses the camera row for SizeIndex, DisplaySize, Zoom and HighQuality of `format` and
// copies it into the format's first 56 bytes; may halve the shutter bounds of `source`, which
// the caller has just set from the profile.
void SelectCaptureRow(const DeviceProfile& profile, CSVideoFormat& format, CSVideoSource& source);

// Copies row `index` (row 0 when out of range) into the format's first 56 bytes.
void CopyRowIntoFormat(const DeviceProfile& profile, int index, CSVideoFormat& format);

}  // namespace lumo::controller
