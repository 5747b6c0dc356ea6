// A capture driver whose pictures and answers the tests choose; built once for each description.
#include "platform/vfw/capture_driver.h"
#include "twain/tests/test_camera.h"

namespace lumo::twain::test {
namespace {

// Lives inside the module, so each of the three builds has its own state, and a test changes it
// through the pointer that TestCameraState returns.
TestCameraState g_state;

int32_t Open() {
  ++g_state.opens;
  return g_state.openResult;
}

void Close() { ++g_state.closes; }

int32_t GetCaps(LumoCaptureDriverCaps* caps) {
  *caps = LumoCaptureDriverCaps{1, 1, 0};
  return 1;
}

int32_t GetFormat(BITMAPINFOHEADER* header) {
  *header = g_state.format;
  return 1;
}

int32_t SetFormat(BITMAPINFOHEADER* header) {
  g_state.format = *header;
  return 1;
}

int32_t GrabFrame(uint8_t* pixels, uint32_t size) {
  // Counted before the result is looked at, so refused grabs show up in the count too.
  ++g_state.grabs;
  if (g_state.grabResult != 1) return g_state.grabResult;
  const BITMAPINFOHEADER& h = g_state.format;
  const auto used = static_cast<uint32_t>(h.biWidth) * h.biBitCount / 8;
  // Rows are padded to a multiple of 4 bytes: 160 pixels of 24 bits need 480 and stay 480, while
  // 161 would need 483 and take 484.
  const uint32_t stride = (used + 3) & ~3u;
  // A buffer too small for the whole picture is refused before any byte is written.
  if (size < stride * static_cast<uint32_t>(h.biHeight)) return 0;
  for (uint32_t y = 0; y < static_cast<uint32_t>(h.biHeight); ++y) {
    for (uint32_t x = 0; x < stride; ++x)
      pixels[y * stride + x] = x < used ? PictureByte(x, y, g_state.seed) : 0;
  }
  return 1;
}

int32_t SourceDialog(HWND) {
  ++g_state.sourceDialogs;
  return kCaptureDialogApplied;
}

int32_t FormatDialog(HWND) {
  ++g_state.formatDialogs;
  // A width of 0 stands for a dialog that was applied without changing the format.
  if (g_state.dialogFormat.biWidth > 0) g_state.format = g_state.dialogFormat;
  return kCaptureDialogApplied;
}

int32_t ConfigDialog(HWND) { return kCaptureDialogUnavailable; }

// The build sets TEST_CAMERA_KIND, the index into the descriptions, so it must be 0, 1 or 2.
const LumoCaptureDriverTable kTable{sizeof(LumoCaptureDriverTable),
                                    kTestCameraDescriptions[TEST_CAMERA_KIND],
                                    "Test 1.0",
                                    Open,
                                    Close,
                                    GetCaps,
                                    GetFormat,
                                    SetFormat,
                                    GrabFrame,
                                    SourceDialog,
                                    FormatDialog,
                                    ConfigDialog};

}  // namespace
}  // namespace lumo::twain::test

extern "C" __attribute__((visibility("default"))) const LumoCaptureDriverTable*
LumoCaptureDriver() {
  return &lumo::twain::test::kTable;
}

// C linkage and default visibility keep the name plain and exported, so GetProcAddress can find
// it. The pointer is good only while the module stays loaded.
extern "C" __attribute__((visibility("default"))) lumo::twain::test::TestCameraState*
TestCameraState() {
  return &lumo::twain::test::g_state;
}
