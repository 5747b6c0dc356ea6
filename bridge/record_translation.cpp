/*
 * Converts the driver's records between their 16-bit and 32-bit layouts, one pair of Widen and
 * Narrow overloads per record. Widen builds a new record and returns it, while Narrow writes into
 * a record the caller already has. The size-table row and the format record share their leading
 * fields, so two templates handle that part for both. No state is kept, and a round trip gives
 * back the same values as long as each one fits its 16-bit field.
 */
#include "bridge/record_translation.h"

#include <cstdint>

namespace lumo::bridge {
namespace {

// C++20 conversions to a narrower signed type keep the low bits.
int16_t Low16(int32_t value) { return static_cast<int16_t>(value); }
// Same bits as Low16, but for unsigned fields: 0x1234ABCD gives 0xABCD in both, read as 43981 here
// and as -21555 there.
uint16_t LowU16(int32_t value) { return static_cast<uint16_t>(value); }

// A size-table row leads both format records, under the same field names.
template <typename Row16, typename Row32>
void WidenRow(const Row16& in, Row32& out) {
  // The type of the 16-bit field decides the extension: 0xFF9C becomes -100 in a signed field such
  // as this one, and 65436 in the unsigned CfaPhase.
  out.SensorLeft = in.SensorLeft;
  out.SensorTop = in.SensorTop;
  out.FrameWidth = in.FrameWidth;
  out.FrameHeight = in.FrameHeight;
  out.RightMargin = in.RightMargin;
  out.ActiveLeft = in.ActiveLeft;
  out.ActiveRight = in.ActiveRight;
  out.ActiveBottom = in.ActiveBottom;
  out.ActiveTop = in.ActiveTop;
  out.BlackColumn = in.BlackColumn;
  out.ActiveWidth = in.ActiveWidth;
  out.ActiveHeight = in.ActiveHeight;
  out.CfaPhase = in.CfaPhase;
  out.SizeFlags = in.SizeFlags;
}

template <typename Row32, typename Row16>
void NarrowRow(const Row32& in, Row16& out) {
  out.SensorLeft = Low16(in.SensorLeft);
  out.SensorTop = Low16(in.SensorTop);
  // The frame and active sizes are 32 bits wide on both sides, so they are copied whole while the
  // other fields are cut.
  out.FrameWidth = in.FrameWidth;
  out.FrameHeight = in.FrameHeight;
  out.RightMargin = Low16(in.RightMargin);
  out.ActiveLeft = Low16(in.ActiveLeft);
  out.ActiveRight = Low16(in.ActiveRight);
  out.ActiveBottom = Low16(in.ActiveBottom);
  out.ActiveTop = Low16(in.ActiveTop);
  out.BlackColumn = Low16(in.BlackColumn);
  out.ActiveWidth = in.ActiveWidth;
  out.ActiveHeight = in.ActiveHeight;
  out.CfaPhase = LowU16(in.CfaPhase);
  out.SizeFlags = Low16(in.SizeFlags);
}

}  // namespace

// The braces fill RECT in declaration order, so the edges must stay in the order left, top, right,
// bottom.
RECT Widen(const Rect16& rect) { return RECT{rect.left, rect.top, rect.right, rect.bottom}; }

void Narrow(const RECT& rect, Rect16& rect16) {
  rect16.left = Low16(rect.left);
  rect16.top = Low16(rect.top);
  rect16.right = Low16(rect.right);
  rect16.bottom = Low16(rect.bottom);
}

SizeTableEntry Widen(const SizeTableEntry16& entry) {
  SizeTableEntry wide{};
  WidenRow(entry, wide);
  return wide;
}

void Narrow(const SizeTableEntry& entry, SizeTableEntry16& entry16) { NarrowRow(entry, entry16); }

CSVideoFormat Widen(const CSVideoFormat16& format) {
  // Zeroing also covers the gaps in the 32-bit layout, byte 0x39 after Zoom and bytes 0x42 and
  // 0x43 before HighQuality, which no assignment below reaches.
  CSVideoFormat wide{};
  WidenRow(format, wide);
  wide.Zoom = format.Zoom;
  wide.DisplaySize = format.DisplaySize;
  wide.ColorFormat = format.ColorFormat;
  wide.SizeIndex = format.SizeIndex;
  wide.BitCount = format.BitCount;
  wide.HighQuality = format.HighQuality;
  return wide;
}

void Narrow(const CSVideoFormat& format, CSVideoFormat16& format16) {
  NarrowRow(format, format16);
  // Zoom is a single byte. The byte after it, at offset 37, is not written and keeps the caller's
  // value.
  format16.Zoom = format.Zoom;
  format16.DisplaySize = format.DisplaySize;
  format16.ColorFormat = format.ColorFormat;
  format16.SizeIndex = format.SizeIndex;
  format16.BitCount = format.BitCount;
  // Of the fields after the row, only this one is wider on the 32-bit side and needs cutting.
  format16.HighQuality = Low16(format.HighQuality);
}

CSVideoSource Widen(const CSVideoSource16& source) {
  // The 32-bit layout has two-byte gaps before IrisMode, AutoWhiteBalance and Sharpness; zeroing
  // keeps them defined.
  CSVideoSource wide{};
  wide.SourceFilled = source.SourceFilled;
  wide.IrisMode = source.IrisMode;
  wide.Shutter = source.Shutter;
  wide.ShutterMin = source.ShutterMin;
  wide.ShutterMax = source.ShutterMax;
  wide.Gain = source.Gain;
  wide.GainMin = source.GainMin;
  wide.GainMax = source.GainMax;
  wide.Brightness = source.Brightness;
  wide.AutoWhiteBalance = source.AutoWhiteBalance;
  wide.Red = source.Red;
  wide.Green = source.Green;
  wide.Blue = source.Blue;
  wide.Gamma = source.Gamma;
  wide.Sharpness = source.Sharpness;
  return wide;
}

// The 16-bit record is fifteen two-byte fields without gaps, so this overwrites all 30 bytes. A
// field left out here would keep the caller's old value unnoticed.
void Narrow(const CSVideoSource& source, CSVideoSource16& source16) {
  source16.SourceFilled = source.SourceFilled;
  source16.IrisMode = Low16(source.IrisMode);
  source16.Shutter = source.Shutter;
  source16.ShutterMin = source.ShutterMin;
  source16.ShutterMax = source.ShutterMax;
  source16.Gain = source.Gain;
  source16.GainMin = source.GainMin;
  source16.GainMax = source.GainMax;
  source16.Brightness = source.Brightness;
  source16.AutoWhiteBalance = Low16(source.AutoWhiteBalance);
  source16.Red = Low16(source.Red);
  source16.Green = Low16(source.Green);
  source16.Blue = Low16(source.Blue);
  source16.Gamma = source.Gamma;
  source16.Sharpness = Low16(source.Sharpness);
}

}  // namespace lumo::bridge
