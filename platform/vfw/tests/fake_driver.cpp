// A capture driver whose answers the tests choose and whose calls they count.
#include "platform/vfw/capture_driver.h"
#include "platform/vfw/tests/fake_driver_state.h"

namespace lumo::vfw_test {
namespace {

// The functions in the driver table take no context argument, so they share this one record, which
// FakeCaptureState hands to the tests.
FakeDriverState g_state;

// Rows are rounded up to 4 bytes: 5 pixels of 24 bits are 120 bits, which give 4 units of 32 bits,
// or 16 bytes. Expects a positive height.
uint32_t ImageSize(const BITMAPINFOHEADER& h) {
  return (static_cast<uint32_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4 *
         static_cast<uint32_t>(h.biHeight);
}

int32_t Open() {
  ++g_state.opens;
  return g_state.openResult;
}

void Close() { ++g_state.closes; }

int32_t GetCaps(LumoCaptureDriverCaps* caps) {
  *caps = LumoCaptureDriverCaps{1, 0, 1};
  return 1;
}

int32_t GetFormat(BITMAPINFOHEADER* header) {
  *header = g_state.format;
  return 1;
}

// Depths are not checked here, so turning away an odd one is left to the window.
int32_t SetFormat(BITMAPINFOHEADER* header) {
  if (header->biBitCount == 16 && header->biWidth > 640) return 0;  // a size it does not offer
  g_state.format = *header;
  return 1;
}

// Failed grabs are counted too, so the pattern follows the number of attempts: after one failure,
// the next good frame is frame 2. A buffer too small for the format is refused before anything is
// written.
int32_t GrabFrame(uint8_t* pixels, uint32_t size) {
  ++g_state.grabs;
  g_state.lastGrabSize = size;
  if (g_state.grabResult != 1) return g_state.grabResult;
  const uint32_t image = ImageSize(g_state.format);
  if (size < image) return 0;
  for (uint32_t i = 0; i < image; ++i) pixels[i] = FakeFrameByte(g_state.grabs, i);
  if (g_state.inGrab) g_state.inGrab();
  return 1;
}

// The result is read after the hook has run, so a hook may still change it.
int32_t Dialog(HWND parent, int& count) {
  ++count;
  g_state.lastDialogParent = parent;
  if (g_state.inDialog) g_state.inDialog(parent);
  return g_state.dialogResult;
}

int32_t SourceDialog(HWND parent) { return Dialog(parent, g_state.sourceDialogs); }
int32_t FormatDialog(HWND parent) { return Dialog(parent, g_state.formatDialogs); }
int32_t ConfigDialog(HWND parent) { return Dialog(parent, g_state.configDialogs); }

// Filled by position, so the order must follow the fields of LumoCaptureDriverTable.
const LumoCaptureDriverTable kTable{sizeof(LumoCaptureDriverTable),
                                    kFakeDriverDescription,
                                    kFakeDriverVersion,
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
}  // namespace lumo::vfw_test

extern "C" __attribute__((visibility("default"))) const LumoCaptureDriverTable*
LumoCaptureDriver() {
  return &lumo::vfw_test::kTable;
}

// C linkage keeps the name unmangled, as the fixture's GetProcAddress lookup needs.
extern "C" __attribute__((visibility("default"))) lumo::vfw_test::FakeDriverState*
FakeCaptureState() {
  return &lumo::vfw_test::g_state;
}
