// The capture drivers the window tests connect to, and what they share with the tests through
// their export TestCameraState: what they answer, what they have seen, the pictures they deliver.
#pragma once

#include <cstdint>

#include "platform/ui/bitmap_info.h"

namespace lumo::twain::test {

// Byte `column` of stored row `row` (bottom-up) of a picture; the bytes that pad a row to 4 are
// 0, as the frames of a capture driver leave them.
inline uint8_t PictureByte(uint32_t column, uint32_t row, uint8_t seed) {
  return static_cast<uint8_t>(column * 3 + row * 11 + seed);
}

// The format of a width x height picture of `bits` per pixel; the resolution fields carry the
// seed so pictures of different seeds differ in their headers too.
inline BITMAPINFOHEADER TestPictureFormat(LONG width, LONG height, WORD bits, uint8_t seed) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bits;
  header.biCompression = BI_RGB;
  header.biXPelsPerMeter = 0x12345 + seed;
  header.biYPelsPerMeter = 0x23456 + seed;
  return header;
}

struct TestCameraState {
  // What it answers.
  int32_t openResult = 1;
  int32_t grabResult = 1;
  uint8_t seed = 0;  // of the next pictures
  BITMAPINFOHEADER format = TestPictureFormat(160, 120, 24, 0);
  // The format its format dialog makes current, when it has a width.
  BITMAPINFOHEADER dialogFormat{};

  // What it has seen.
  int opens = 0;
  int closes = 0;
  int grabs = 0;
  int formatDialogs = 0;
  int sourceDialogs = 0;
};

using TestCameraStateProc = TestCameraState* (*)();

// The descriptions the three builds report: one the family's name test accepts, one only the
// supported-device list accepts, and one nobody accepts.
constexpr const char* kFamilyCamera = " Lumo Test Camera";
constexpr const char* kListedCamera = "Vistrel Test Camera";
constexpr const char* kForeignCamera = "Other Test Camera";
constexpr const char* kTestCameraDescriptions[] = {kFamilyCamera, kListedCamera, kForeignCamera};

}  // namespace lumo::twain::test
