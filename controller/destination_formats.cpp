// Accepting, describing and listing destination formats.
#include <cstddef>
#include <cstring>

#include "controller/color_format_depth.h"
#include "controller/controller_state.h"
#include "controller/destination_header.h"
#include "controller/export_guard.h"
#include "controller/lumoplug.h"
#include "controller/size_classes.h"

namespace lumo::controller {
namespace {

// biClrImportant may carry requests when its top bit is set.
constexpr uint32_t kControlWord = 0x80000000u;
constexpr uint32_t kControlStill = 0x1;
// Both bits must be set to zoom in: 0xC0000005 asks for the still variant with Zoom 1, while
// 0x80000004 asks for the fast one with Zoom 0.
constexpr uint32_t kControlZoomIn = 0x40000004u;

// Callers' headers need not be aligned: they are copied, never accessed in place.
BITMAPINFOHEADER ReadHeader(const BITMAPINFOHEADER* header) {
  BITMAPINFOHEADER copy;
  std::memcpy(&copy, header, sizeof(copy));
  return copy;
}

void WriteHeader(BITMAPINFOHEADER* header, const BITMAPINFOHEADER& value) {
  std::memcpy(header, &value, sizeof(value));
}

// The shared end of both format calls: bounds from the profile, the camera row, LUMOCLR told,
// and the next frame dropped.
void ApplyFormat(ControllerState& state) {
  // The bounds go in first because SelectCaptureRow is given currentSource; PushToColour follows
  // it so that LUMOCLR is told the outcome of the selection.
  state.currentSource.ShutterMin = state.profile.ShutterMin;
  state.currentSource.ShutterMax = state.profile.ShutterMax;
  SelectCaptureRow(state.profile, state.currentFormat, state.currentSource);
  state.PushToColour();
  state.discardNextFrame = true;
}

// Returns 1 when the format is accepted, 0 otherwise. The new format is built in local copies, so
// a refusal leaves destHeader as it was and currentFormat at the values just refreshed.
int32_t Check(BITMAPINFOHEADER* callerHeader) {
  ControllerState& state = State();
  if (callerHeader == nullptr || !state.IsOpen()) return 0;
  state.RefreshFromColour();
  BITMAPINFOHEADER header = ReadHeader(callerHeader);
  CSVideoFormat format = state.currentFormat;

  // Negative heights, which mark top-down bitmaps, are refused along with empty sizes.
  if (header.biWidth <= 0 || header.biHeight <= 0) return 0;
  const auto row = RowForOutputSize(state.profile, header.biWidth, header.biHeight);
  if (!row || header.biCompression != BI_RGB) return 0;
  auto colorFormat = ColorFormatForDepth(header.biBitCount, format.HighQuality != 0);
  if (!colorFormat) return 0;
  // Without the control word the quality and zoom in force carry over. The second lookup cannot
  // come back empty, since whether a format exists depends on the depth alone, and that was
  // checked above.
  if ((header.biClrImportant & kControlWord) != 0) {
    colorFormat =
        ColorFormatForDepth(header.biBitCount, (header.biClrImportant & kControlStill) != 0);
    format.Zoom = (header.biClrImportant & kControlZoomIn) == kControlZoomIn ? 1 : 0;
    // Cleared in the caller's header too, so the same header passed again is not read as a new
    // request.
    header.biClrImportant = 0;
    std::memcpy(
        reinterpret_cast<uint8_t*>(callerHeader) + offsetof(BITMAPINFOHEADER, biClrImportant),
        &header.biClrImportant, sizeof(header.biClrImportant));
  }
  const auto sizeClass = SizeClassOfRow(state.profile.Rows[*row]);
  if (!sizeClass) return 0;

  // The caller's own value is ignored. 161 pixels at 24 bits take 483 bytes, padded to 484; 120
  // rows make 58080.
  header.biSizeImage =
      RowStride(header.biWidth, header.biBitCount) * static_cast<uint32_t>(header.biHeight);
  state.destHeader = header;
  format.ColorFormat = *colorFormat;
  format.DisplaySize = static_cast<uint16_t>(*sizeClass);
  format.SizeIndex = static_cast<uint16_t>(*row);
  format.BitCount = header.biBitCount;
  CopyRowIntoFormat(state.profile, *row, format);
  state.currentFormat = format;
  ApplyFormat(state);
  return 1;
}

int32_t Describe(BITMAPINFOHEADER* callerHeader) {
  ControllerState& state = State();
  if (callerHeader == nullptr || !state.IsOpen()) return 0;
  state.RefreshFromColour();
  // A reference, not a copy as in Check: the changes below land in the state directly, ready for
  // ApplyFormat.
  CSVideoFormat& format = state.currentFormat;
  const int index = format.SizeIndex < kDeviceProfileMaxRows ? format.SizeIndex : 0;
  const PictureSize size = OutputSizeOf(state.profile, state.profile.Rows[index]);
  const BITMAPINFOHEADER header =
      MakeDestinationHeader(size.width, size.height, BitCountOf(format.ColorFormat));
  WriteHeader(callerHeader, header);
  state.destHeader = header;
  format.BitCount = header.biBitCount;
  CopyRowIntoFormat(state.profile, index, format);
  ApplyFormat(state);
  return 1;
}

int32_t CopyRow(int32_t index, SizeTableEntry* entry) {
  if (entry == nullptr || index < 0) return 0;
  // Bit 7 asks for the row as stored: 0x83 returns row 3 untouched, 3 returns it with adjusted
  // frame sizes.
  const bool asStored = (index & 0x80) != 0;
  const int32_t row = index & ~0x80;
  if (row >= kDeviceProfileMaxRows) return 0;
  const DeviceProfile& profile = State().profile;
  SizeTableEntry copy = profile.Rows[row];
  if (!asStored) {
    // The picture size computed from the returned row is the output size.
    const PictureSize output = OutputSizeOf(profile, copy);
    // Adds back what the picture size leaves out of the frame: an output width of 320 with a right
    // margin of 6 gives 330.
    copy.FrameWidth = output.width + copy.RightMargin + 4;
    copy.FrameHeight = output.height + 2;
  }
  *entry = copy;
  return 1;
}

}  // namespace
}  // namespace lumo::controller

using lumo::controller::Guarded;

int32_t CheckDestFormat(BITMAPINFOHEADER* header) {
  return Guarded(0, [&] { return lumo::controller::Check(header); });
}

int32_t InitDestBIHeader(BITMAPINFOHEADER* header) {
  return Guarded(0, [&] { return lumo::controller::Describe(header); });
}

int32_t GetDestFormat(BITMAPINFOHEADER* header) {
  // Needs no open transport; destHeader starts as all zeros.
  if (header == nullptr) return 0;
  lumo::controller::WriteHeader(header, lumo::controller::State().destHeader);
  return 1;
}

int32_t GetNumberOfVideoSize() {
  return lumo::controller::NumberOfVideoSizes(lumo::controller::State().profile);
}

int32_t GetCCDInformation(int32_t index, SizeTableEntry* entry) {
  return lumo::controller::CopyRow(index, entry);
}
