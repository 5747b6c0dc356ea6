/*
 * Fills the two halves of a profile by fetching its numbered strings and reading their fields in a
 * fixed order. LineReader fetches a line, ProfileLine splits it, and LoadProfile assigns the
 * numbers, so the order of the reads is the format of the lines. Missing lines or fields become
 * zeros rather than errors.
 */
#include "transport/profile_loader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "transport/profile_line.h"
#include "transport/transport_strings.h"

namespace lumo::transport {
namespace {

constexpr int kSizeTableColumns = 14;
// LoadProfile copies a row as raw 32-bit integers, which needs an entry of exactly this size.
static_assert(sizeof(SizeTableEntry) == kSizeTableColumns * sizeof(int32_t));

// Lines share one buffer, so a ProfileLine is valid until the next call to Line; LoadProfile
// finishes with one before fetching another.
class LineReader {
 public:
  LineReader(StringLoader strings, int profile) : strings_(strings), profile_(profile) {}

  ProfileLine Line(uint32_t line) {
    const int length = strings_(ProfileStringId(profile_, line), buffer_, sizeof buffer_);
    return ProfileLine(std::string_view(buffer_, length > 0 ? static_cast<size_t>(length) : 0));
  }

 private:
  StringLoader strings_;
  int profile_;
  char buffer_[kProfileLineSize] = {};
};

ExposureMapping ReadMapping(ProfileLine& line) {
  ExposureMapping mapping;
  // The cast keeps the low 16 bits, so 65536 would become 0.
  mapping.threshold = static_cast<uint16_t>(line.NextInteger());
  mapping.highSlope = line.NextReal();
  mapping.highOffset = line.NextReal();
  mapping.lowSlope = line.NextReal();
  mapping.lowOffset = line.NextReal();
  return mapping;
}

}  // namespace

void LoadProfile(int index, StringLoader strings, DeviceProfile& record, TransportProfile& own) {
  LineReader reader(strings, index);
  record.RecordSize = kDeviceProfileRecordSize;

  // Leaves an empty path if the loader writes nothing.
  own.pathFormat[0] = '\0';
  strings(ProfileStringId(index, kPathFormatLine), own.pathFormat, kPathFormatSize);
  own.endAdjust = reader.Line(kEndAdjustLine).NextInteger();
  record.NominalPacketSize = reader.Line(kPacketSizeLine).NextInteger();

  ProfileLine gain = reader.Line(kGainLimitsLine);
  record.GainDefault = static_cast<uint16_t>(gain.NextInteger());
  record.GainMax = static_cast<uint16_t>(gain.NextInteger());
  record.GainMin = static_cast<uint16_t>(gain.NextInteger());

  ProfileLine shutter = reader.Line(kShutterLimitsLine);
  record.ShutterDefault = static_cast<uint16_t>(shutter.NextInteger());
  record.ShutterMax = static_cast<uint16_t>(shutter.NextInteger());
  record.ShutterMin = static_cast<uint16_t>(shutter.NextInteger());

  ProfileLine shutterMapping = reader.Line(kShutterMappingLine);
  // Both sets sit on one line, five fields for setA followed by five for setB.
  own.shutter.setA = ReadMapping(shutterMapping);
  own.shutter.setB = ReadMapping(shutterMapping);

  ProfileLine reserved = reader.Line(kReservedLine);
  record.ProfileReserved1 = reserved.NextInteger();
  record.ProfileReserved2 = reserved.NextInteger();

  ProfileLine mode = reader.Line(kModeLine);
  own.modeByte = static_cast<uint8_t>(mode.NextInteger());
  mode.NextInteger();  // reserved, without effect
  // An offset of 15 is kept, while 16 or -1 turns into kNoStatusByte.
  const int32_t statusOffset = mode.NextInteger();
  // A key byte outside the trailing area would be read from beyond the frame.
  own.statusOffset =
      (statusOffset >= 0 && statusOffset < kStatusAreaSize) ? statusOffset : kNoStatusByte;
  record.CfaType = mode.NextInteger();

  ProfileLine gainMapping = reader.Line(kGainMappingLine);
  own.gain = ReadMapping(gainMapping);

  const int32_t rows = reader.Line(kRowCountLine).NextInteger();
  // Clamped before the cast: 70000 cast directly would wrap to 4464, and a negative count gives no
  // rows.
  record.RowCount = static_cast<uint16_t>(std::clamp(rows, 0, kDeviceProfileMaxRows));
  for (int row = 0; row < record.RowCount; ++row) {
    ProfileLine line = reader.Line(kFirstRowLine + static_cast<uint32_t>(row));
    int32_t columns[kSizeTableColumns];
    // A short line leaves its remaining columns at 0.
    for (int32_t& column : columns) column = line.NextInteger();
    std::memcpy(&record.Rows[row], columns, sizeof columns);
  }
}

}  // namespace lumo::transport
