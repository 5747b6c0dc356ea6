/*
 * Reads a profile's size table: the code in bits 8 to 11 of a row's SizeFlags gives its class,
 * while the low bits of row 0 describe the whole table. Searches return the first matching row,
 * which in a split table lies in the first half when both halves list the same classes.
 * SelectCaptureRow starts from the format's SizeIndex, which must already name the row of its
 * class, moves to another row as zoom and quality demand, and copies that row over the start of
 * the format.
 */
#include "controller/size_classes.h"

#include <algorithm>
#include <cstring>

namespace lumo::controller {
namespace {

bool RowZeroHas(const DeviceProfile& profile, int32_t bit) {
  return (profile.Rows[0].SizeFlags & bit) != 0;
}

int SearchClassOf(const SizeTableEntry& row) { return SizeClassOfRow(row).value_or(kSizeFull); }

}  // namespace

std::optional<int> SizeClassOfRow(const SizeTableEntry& row) {
  switch (row.SizeFlags & 0xF00) {
    case 0x100:
      return kSizeDouble;
    case 0x200:
      return kSizeFull;
    case 0x300:
      return kSizeHalf;
    case 0x400:
      return kSizeQuarter;
    case 0x500:
      return kSizeCif;
    case 0x600:
      return kSizeQcif;
    default:
      return std::nullopt;
  }
}

PictureSize PictureSizeOf(const SizeTableEntry& row) {
  // Dividing before multiplying rounds down to a multiple of 4. A 660 x 482 frame with margin 16
  // gives 640 x 480.
  return {(row.FrameWidth - row.RightMargin - 4) / 4 * 4, (row.FrameHeight - 2) / 4 * 4};
}

PictureSize OutputSizeOf(const DeviceProfile& profile, const SizeTableEntry& row) {
  const bool scaled = RowZeroHas(profile, kScaledSizes);
  const PictureSize picture = PictureSizeOf(row);
  // Rows without a class take the default branch, as Quarter does, and deliver their own picture.
  // The CIF sizes are fixed whether or not the table is scaled.
  switch (SizeClassOfRow(row).value_or(-1)) {
    case kSizeFull:
      return scaled ? PictureSize{320, 240} : picture;
    case kSizeHalf:
      return scaled ? PictureSize{160, 120} : picture;
    case kSizeCif:
      return {352, 288};
    case kSizeQcif:
      return {176, 144};
    case kSizeDouble:
      return scaled ? PictureSize{640, 480} : PictureSize{picture.width * 2, picture.height * 2};
    default:
      return picture;
  }
}

int ValidRowCount(const DeviceProfile& profile) {
  return std::min<int>(profile.RowCount, kDeviceProfileMaxRows);
}

// The scaled bit wins when both are set: flags of 0x10E contain 0x2 and 0x8, so that table is not
// split.
bool HasSplitTable(const DeviceProfile& profile) {
  return RowZeroHas(profile, kSplitTable) && !RowZeroHas(profile, kScaledSizes);
}

std::optional<int> FindClassRow(const DeviceProfile& profile, int sizeClass) {
  const int rows = ValidRowCount(profile);
  for (int i = 0; i < rows; ++i) {
    if (SearchClassOf(profile.Rows[i]) == sizeClass) return i;
  }
  return std::nullopt;
}

int ClassRow(const DeviceProfile& profile, int sizeClass) {
  return FindClassRow(profile, sizeClass).value_or(0);
}

std::optional<int> RowForOutputSize(const DeviceProfile& profile, int32_t width, int32_t height) {
  const int rows = ValidRowCount(profile);
  for (int i = 0; i < rows; ++i) {
    if (OutputSizeOf(profile, profile.Rows[i]) == PictureSize{width, height}) return i;
  }
  return std::nullopt;
}

int NumberOfVideoSizes(const DeviceProfile& profile) {
  const int rows = ValidRowCount(profile);
  return HasSplitTable(profile) ? rows / 2 : rows;
}

void CopyRowIntoFormat(const DeviceProfile& profile, int index, CSVideoFormat& format) {
  if (index < 0 || index >= kDeviceProfileMaxRows) index = 0;
  // Relies on the format beginning with the same layout as SizeTableEntry; the fields behind it
  // keep their values.
  std::memcpy(&format, &profile.Rows[index], sizeof(SizeTableEntry));
}

void SelectCaptureRow(const DeviceProfile& profile, CSVideoFormat& format, CSVideoSource& source) {
  const int half = ValidRowCount(profile) / 2;
  int row = format.SizeIndex;
  if (HasSplitTable(profile)) {
    if (format.Zoom == 0) {
      // In a table of 10 rows, class row 1 moves to row 6, its counterpart in the second half.
      // High quality reads a larger class instead: with Full at 0 and Half at 1, Half and CIF use
      // row 5, Quarter and QCIF row 6.
      row = format.SizeIndex + half;
      if (format.HighQuality == 1) {
        if (format.DisplaySize == kSizeHalf || format.DisplaySize == kSizeCif) {
          row = ClassRow(profile, kSizeFull) + half;
        } else if (format.DisplaySize == kSizeQuarter || format.DisplaySize == kSizeQcif) {
          row = ClassRow(profile, kSizeHalf) + half;
        }
      } else if (format.DisplaySize != kSizeFull) {
        // The whole field read at a smaller size takes half the exposure range.
        source.ShutterMin = profile.ShutterMin >> 1;
        // Bounds of 10 to 600 become 5 to 300. They are computed from the profile, not from
        // `source`, so a second call does not halve them again.
        source.ShutterMax = profile.ShutterMax >> 1;
      }
    }
  } else if (format.Zoom == 0) {
    row = ClassRow(profile, kSizeFull);
  }
  // Zoomed scaled tables use two rows only: the QCIF row for Half and QCIF, the Full row for the
  // rest.
  if (RowZeroHas(profile, kScaledSizes) && format.Zoom == 1) {
    const bool small = format.DisplaySize == kSizeHalf || format.DisplaySize == kSizeQcif;
    row = ClassRow(profile, small ? kSizeQcif : kSizeFull);
  }
  // A table whose second half is shorter than the class list keeps the class's own row.
  if (row >= ValidRowCount(profile)) row = format.SizeIndex;
  CopyRowIntoFormat(profile, row, format);
}

}  // namespace lumo::controller
