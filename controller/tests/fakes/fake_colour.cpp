// A stand-in for LUMOCLR that records its calls, completes the geometry as LUMOCLR does, renders
// a picture whose 24-bit pixels name their own coordinates, and moves Shutter and Gain by one
// per frame as an automatic exposure would.
#include <cstring>

#include "colour/lumoclr.h"
#include "controller/tests/fakes/fake_world.h"

using lumo::controller_test::FakeWorld;

namespace {

// Fills in edges left at zero, left and top first because right and bottom are derived from them.
// A 372 x 290 frame with a right margin of 16 gives left 2, right 354, top 1 and bottom 289, so
// 352 x 288 active.
void CompleteGeometry(CSVideoFormat& f) {
  if (f.ActiveLeft == 0) f.ActiveLeft = 2;
  if (f.ActiveRight == 0) f.ActiveRight = f.FrameWidth - f.RightMargin - f.ActiveLeft;
  if (f.ActiveTop == 0) f.ActiveTop = 1;
  if (f.ActiveBottom == 0) f.ActiveBottom = f.FrameHeight - f.ActiveTop;
  // Sizes are rounded down to a multiple of four, and the far edges move in to match.
  f.ActiveWidth = (f.ActiveRight - f.ActiveLeft) / 4 * 4;
  f.ActiveRight = f.ActiveLeft + f.ActiveWidth;
  f.ActiveHeight = (f.ActiveBottom - f.ActiveTop) / 4 * 4;
  f.ActiveBottom = f.ActiveTop + f.ActiveHeight;
}

}  // namespace

int32_t InitCS(int32_t cfaType) {
  FakeWorld& world = FakeWorld::Get();
  world.Record("colour", "InitCS", cfaType);
  // A refused start leaves the earlier context, format and source as they were.
  if (world.initResult == 0) return 0;
  world.colourContext = true;
  world.colourFormat = CSVideoFormat{};
  world.colourSource = CSVideoSource{};
  return 1;
}

int32_t ReleaseCS() {
  FakeWorld& world = FakeWorld::Get();
  world.Record("colour", "ReleaseCS");
  // The format and source stay readable after the release.
  world.colourContext = false;
  return 1;
}

int32_t SetCSVideoFormat(CSVideoFormat* format) {
  FakeWorld& world = FakeWorld::Get();
  world.Record("colour", "SetCSVideoFormat", format->SizeIndex, format->ColorFormat);
  // Completes the caller's structure too, so the controller gets the geometry back through the
  // same pointer.
  CompleteGeometry(*format);
  world.colourFormat = *format;
  return 1;
}

int32_t GetCSVideoFormat(CSVideoFormat* format) {
  FakeWorld& world = FakeWorld::Get();
  world.Record("colour", "GetCSVideoFormat");
  *format = world.colourFormat;
  return 1;
}

int32_t SetCSVideoSource(const CSVideoSource* source) {
  FakeWorld& world = FakeWorld::Get();
  world.Record("colour", "SetCSVideoSource", source->Shutter, source->Gain);
  world.colourSource = *source;
  return 1;
}

int32_t GetCSVideoSource(CSVideoSource* source) {
  FakeWorld& world = FakeWorld::Get();
  world.Record("colour", "GetCSVideoSource");
  *source = world.colourSource;
  return 1;
}

int32_t DoCS(void* destination, const void* rawFrame) {
  FakeWorld& world = FakeWorld::Get();
  // The first raw byte is the sequence number the fake transport filled the frame with, so the
  // record tells which frame was rendered.
  world.Record("colour", "DoCS", *static_cast<const uint8_t*>(rawFrame));
  // Fails before writing a pixel or moving the exposure.
  if (!world.colourContext || world.renderResult == 0) return 0;
  const CSVideoFormat& f = world.colourFormat;
  const int bytes = f.BitCount / 8;
  auto* out = static_cast<uint8_t*>(destination);
  for (int y = 0; y < f.ActiveHeight; ++y) {
    for (int x = 0; x < f.ActiveWidth; ++x) {
      // Low byte of x, then the high bits of x and y in one byte, then the low byte of y. At 16
      // bits just the first two are copied, so y cannot be recovered in full.
      const uint8_t pixel[3] = {static_cast<uint8_t>(x),
                                static_cast<uint8_t>((x >> 8) | ((y >> 8) << 4)),
                                static_cast<uint8_t>(y)};
      std::memcpy(out + (static_cast<size_t>(y) * f.ActiveWidth + x) * bytes, pixel, bytes);
    }
  }
  // Moved after rendering, so GetCSVideoSource returns values one higher than those the frame was
  // rendered with.
  ++world.colourSource.Shutter;
  ++world.colourSource.Gain;
  return 1;
}

int32_t SetCSSpectrumCheck(const SpectrumCheckParams*) { return 1; }
