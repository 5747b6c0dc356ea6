// Every field of the 16-bit records, byte for byte: where it lands in the 32-bit form and how
// it is extended, and what comes back. Patterns with the top bit set tell sign extension from
// zero extension.
#include "bridge/record_translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lumo::bridge {
namespace {

// Describes the field on the 16-bit side: its width and, for two-byte fields, how it is extended.
enum class Kind { kSigned16, kUnsigned16, kInt32, kByte };

// One field's place in both layouts. The offsets are written out as numbers, not taken from the
// structs, so a field that moves makes the tests fail.
struct Field {
  const char* name;
  size_t offset16;
  Kind kind;
  size_t offset32;
  size_t width32;
};

size_t Width16(Kind kind) {
  switch (kind) {
    case Kind::kInt32:
      return 4;
    case Kind::kByte:
      return 1;
    // Both two-byte kinds end here.
    default:
      return 2;
  }
}

// The 32-bit value a 16-bit pattern must widen to.
uint32_t Widened(Kind kind, uint32_t pattern) {
  switch (kind) {
    case Kind::kSigned16:
      // The cast to int16_t brings in the sign and the one to int32_t spreads it: 0xFF9C becomes
      // 0xFFFFFF9C. The unsigned kind below keeps 0x0000FF9C.
      return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(pattern)));
    case Kind::kUnsigned16:
      return pattern & 0xFFFF;
    case Kind::kByte:
      return pattern & 0xFF;
    case Kind::kInt32:
      return pattern;
  }
  return 0;
}

// Copies up to four bytes into a zeroed value, so a narrower field reads as zero-extended. This
// relies on little-endian order: bytes 9C FF read as 0xFF9C.
uint32_t Read(const uint8_t* bytes, size_t width) {
  uint32_t value = 0;
  std::memcpy(&value, bytes, width);
  return value;
}

// Sets one field at a time in an otherwise zero record, so a value that lands in the wrong place
// shows up as a stray non-zero byte.
template <typename Record16>
void CheckWidening(const std::vector<Field>& fields) {
  for (const Field& field : fields) {
    // In a signed 16-bit field these are 2, -100, the minimum and the maximum. The last pattern
    // has a distinct upper half that only the four-byte fields carry; the two-byte ones see
    // 0xCDEF.
    for (uint32_t pattern : {0x00000002u, 0x0000FF9Cu, 0x00008000u, 0x00007FFFu, 0x89ABCDEFu}) {
      SCOPED_TRACE(std::string(field.name) + " pattern " + std::to_string(pattern));
      Record16 narrow{};
      std::memcpy(reinterpret_cast<uint8_t*>(&narrow) + field.offset16, &pattern,
                  Width16(field.kind));
      const auto wide = Widen(narrow);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&wide);
      // Width 4 is handled apart because shifting a 32-bit value by 32 is undefined. Width 2 gives
      // 0xFFFF and width 1 gives 0xFF.
      const uint32_t mask = field.width32 == 4 ? 0xFFFFFFFFu : (1u << (8 * field.width32)) - 1;
      EXPECT_EQ(Read(bytes + field.offset32, field.width32), Widened(field.kind, pattern) & mask);
      // Runs over padding bytes too, so it also proves that Widen starts from a zeroed record.
      for (size_t i = 0; i < sizeof wide; ++i) {
        if (i < field.offset32 || i >= field.offset32 + field.width32) {
          ASSERT_EQ(bytes[i], 0) << "byte " << i << " of the 32-bit copy";
        }
      }
    }
  }
}

// Narrowing keeps the low bits, overwrites every carried field and leaves `untouched` alone.
template <typename Record32, typename Record16>
void CheckNarrowing(const std::vector<Field>& fields, const std::vector<size_t>& untouched) {
  for (const Field& field : fields) {
    // The first and last values have upper halves that must vanish, leaving 0xABCD and 2. The
    // middle one is -100 and must come back as 0xFF9C.
    for (uint32_t value : {0x1234ABCDu, 0xFFFFFF9Cu, 0x00010002u}) {
      SCOPED_TRACE(std::string(field.name) + " value " + std::to_string(value));
      Record32 wide{};
      std::memcpy(reinterpret_cast<uint8_t*>(&wide) + field.offset32, &value, field.width32);
      Record16 narrow;
      // The fill tells written bytes from skipped ones: a carried field turns to 0 because the
      // wide record is zero there, and a skipped byte still reads 0xEE.
      std::memset(&narrow, 0xEE, sizeof narrow);
      Narrow(wide, narrow);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&narrow);
      const size_t width16 = Width16(field.kind);
      // On a little-endian machine the first bytes of `value` are its low bits, exactly what
      // narrowing has to keep.
      EXPECT_EQ(std::memcmp(bytes + field.offset16, &value, width16), 0);
      for (size_t i = 0; i < sizeof narrow; ++i) {
        if (i >= field.offset16 && i < field.offset16 + width16) continue;
        const bool keep = std::find(untouched.begin(), untouched.end(), i) != untouched.end();
        ASSERT_EQ(bytes[i], keep ? 0xEE : 0) << "byte " << i << " of the 16-bit record";
      }
    }
  }
}

// Each edge takes two bytes on one side and four on the other, so the 32-bit offsets are twice the
// 16-bit ones.
const std::vector<Field> kRectFields = {
    {"left", 0, Kind::kSigned16, 0, 4},
    {"top", 2, Kind::kSigned16, 4, 4},
    {"right", 4, Kind::kSigned16, 8, 4},
    {"bottom", 6, Kind::kSigned16, 12, 4},
};

// The row ends at byte 36 in the 16-bit layout and at 0x38 in the 32-bit one, which is where the
// format's own fields begin.
const std::vector<Field> kRowFields = {
    {"SensorLeft", 0, Kind::kSigned16, 0x00, 4},   {"SensorTop", 2, Kind::kSigned16, 0x04, 4},
    {"FrameWidth", 4, Kind::kInt32, 0x08, 4},      {"FrameHeight", 8, Kind::kInt32, 0x0C, 4},
    {"RightMargin", 12, Kind::kSigned16, 0x10, 4}, {"ActiveLeft", 14, Kind::kSigned16, 0x14, 4},
    {"ActiveRight", 16, Kind::kSigned16, 0x18, 4}, {"ActiveBottom", 18, Kind::kSigned16, 0x1C, 4},
    {"ActiveTop", 20, Kind::kSigned16, 0x20, 4},   {"BlackColumn", 22, Kind::kSigned16, 0x24, 4},
    {"ActiveWidth", 24, Kind::kInt32, 0x28, 4},    {"ActiveHeight", 28, Kind::kInt32, 0x2C, 4},
    {"CfaPhase", 32, Kind::kUnsigned16, 0x30, 4},  {"SizeFlags", 34, Kind::kSigned16, 0x34, 4},
};

// The format starts with the row at the same offsets, so the row's list is copied and only the
// remaining fields are added.
std::vector<Field> FormatFields() {
  std::vector<Field> fields = kRowFields;
  fields.insert(fields.end(), {
                                  {"Zoom", 36, Kind::kByte, 0x38, 1},
                                  {"DisplaySize", 38, Kind::kUnsigned16, 0x3A, 2},
                                  {"ColorFormat", 40, Kind::kUnsigned16, 0x3C, 2},
                                  {"SizeIndex", 42, Kind::kUnsigned16, 0x3E, 2},
                                  {"BitCount", 44, Kind::kUnsigned16, 0x40, 2},
                                  {"HighQuality", 46, Kind::kSigned16, 0x44, 4},
                              });
  return fields;
}

// The 16-bit offsets run without a gap, while four-byte fields on the 32-bit side start at
// multiples of four: IrisMode sits at 0x04 although SourceFilled ends at 0x02.
const std::vector<Field> kSourceFields = {
    {"SourceFilled", 0, Kind::kUnsigned16, 0x00, 2},
    {"IrisMode", 2, Kind::kSigned16, 0x04, 4},
    {"Shutter", 4, Kind::kUnsigned16, 0x08, 2},
    {"ShutterMin", 6, Kind::kUnsigned16, 0x0A, 2},
    {"ShutterMax", 8, Kind::kUnsigned16, 0x0C, 2},
    {"Gain", 10, Kind::kUnsigned16, 0x0E, 2},
    {"GainMin", 12, Kind::kUnsigned16, 0x10, 2},
    {"GainMax", 14, Kind::kUnsigned16, 0x12, 2},
    {"Brightness", 16, Kind::kUnsigned16, 0x14, 2},
    {"AutoWhiteBalance", 18, Kind::kSigned16, 0x18, 4},
    {"Red", 20, Kind::kSigned16, 0x1C, 4},
    {"Green", 22, Kind::kSigned16, 0x20, 4},
    {"Blue", 24, Kind::kSigned16, 0x24, 4},
    {"Gamma", 26, Kind::kUnsigned16, 0x28, 2},
    {"Sharpness", 28, Kind::kSigned16, 0x2C, 4},
};

TEST(RecordTranslation, RectangleEdgesAreSignExtendedAndCutBack) {
  CheckWidening<Rect16>(kRectFields);
  CheckNarrowing<RECT, Rect16>(kRectFields, {});
}

TEST(RecordTranslation, SizeTableRowFieldsLandWhereTheRowHasThem) {
  CheckWidening<SizeTableEntry16>(kRowFields);
  // The empty list demands that every byte of the row be overwritten; a field missing from Narrow
  // would still show 0xEE.
  CheckNarrowing<SizeTableEntry, SizeTableEntry16>(kRowFields, {});
}

TEST(RecordTranslation, FormatFieldsLandWhereTheFormatHasThem) {
  CheckWidening<CSVideoFormat16>(FormatFields());
  // Byte 37 has no 32-bit counterpart: the caller's byte stays.
  CheckNarrowing<CSVideoFormat, CSVideoFormat16>(FormatFields(), {37});
}

TEST(RecordTranslation, SourceFieldsLandWhereTheSourceHasThem) {
  CheckWidening<CSVideoSource16>(kSourceFields);
  CheckNarrowing<CSVideoSource, CSVideoSource16>(kSourceFields, {});
}

// Negative red is the telling case: -100 is stored as 0xFF9C, and zero extension would yield
// 65436.
TEST(RecordTranslation, ManualWhiteBalanceSurvivesTheRoundTrip) {
  CSVideoSource16 narrow{};
  narrow.Red = -100;
  narrow.Blue = 100;
  narrow.Sharpness = 2;
  const CSVideoSource wide = Widen(narrow);
  EXPECT_EQ(wide.Red, -100);
  EXPECT_EQ(wide.Blue, 100);
  EXPECT_EQ(wide.Sharpness, 2);
  CSVideoSource16 back{};
  Narrow(wide, back);
  // Comparing raw bytes works because the 16-bit record has no padding, and it also shows that the
  // fields left at zero came back as zero.
  EXPECT_EQ(std::memcmp(&back, &narrow, sizeof back), 0);
}

}  // namespace
}  // namespace lumo::bridge
