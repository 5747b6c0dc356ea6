// LUMO95's capture-driver table. Open opens the controller's plug-in through the thunk and has
// the destination described from the stored settings; every frame is captured straight into the
// capture window's buffer.
#include <atomic>
#include <memory>

#include "platform/vfw/capture_driver.h"
#include "platform/vfw/lumo95/thunk_link.h"

namespace lumo::lumo95 {
namespace {

using bridge::ThunkIndex;

// Held from Open to Close; its presence is what "open" means.
std::unique_ptr<ThunkLink> g_openLink;
std::atomic<bool> g_claimed{false};

// Window handles cross to the 16-bit side as their low word, which names the window alone.
HWND16 Handle16(HWND window) {
  return static_cast<HWND16>(reinterpret_cast<uintptr_t>(window) & 0xFFFF);
}

int32_t DialogResult(int32_t result) {
  if (result > 0) return kCaptureDialogApplied;
  return result == 0 ? kCaptureDialogCancelled : kCaptureDialogUnavailable;
}

int32_t Open() {
  if (g_claimed.exchange(true)) return 0;  // one connection at a time
  try {
    auto link = std::make_unique<ThunkLink>();
    if (link->connected()) {
      g_openLink = std::move(link);
      Rect16 picture{};
      BITMAPINFOHEADER header{};
      if (CallThunk<decltype(&LUMOPLUG_OpenPlugIn)>(ThunkIndex::kOpenPlugIn, &picture) == 1) {
        if (CallThunk<decltype(&LUMOPLUG_InitDestBIHeader)>(ThunkIndex::kInitDestBIHeader,
                                                            &header) == 1) {
          return 1;
        }
        CallThunk<decltype(&LUMOPLUG_ClosePlugIn)>(ThunkIndex::kClosePlugIn);
      }
    }
  } catch (...) {
  }
  g_openLink.reset();
  g_claimed = false;
  return 0;
}

void Close() {
  if (!g_openLink) return;
  CallThunk<decltype(&LUMOPLUG_ClosePlugIn)>(ThunkIndex::kClosePlugIn);
  g_openLink.reset();
  g_claimed = false;
}

int32_t GetCaps(LumoCaptureDriverCaps* caps) {
  if (caps == nullptr) return 0;
  *caps = LumoCaptureDriverCaps{1, 1, 1};
  return 1;
}

int32_t GetFormat(BITMAPINFOHEADER* header) {
  if (!g_openLink || header == nullptr) return 0;
  return CallThunk<decltype(&LUMOPLUG_GetDestFormat)>(ThunkIndex::kGetDestFormat, header);
}

int32_t SetFormat(BITMAPINFOHEADER* header) {
  if (!g_openLink || header == nullptr) return 0;
  return CallThunk<decltype(&LUMOPLUG_CheckDestFormat)>(ThunkIndex::kCheckDestFormat, header);
}

// The controller writes a whole image of its current format, so the buffer is checked against
// that format, which a dialog may have changed since the window last asked.
int32_t GrabFrame(uint8_t* pixels, uint32_t size) {
  if (!g_openLink || pixels == nullptr) return 0;
  BITMAPINFOHEADER current{};
  if (CallThunk<decltype(&LUMOPLUG_GetDestFormat)>(ThunkIndex::kGetDestFormat, &current) != 1 ||
      current.biSizeImage == 0 || current.biSizeImage > size) {
    return 0;
  }
  return CallThunk<decltype(&LUMOPLUG_CaptureFromDevice)>(ThunkIndex::kCaptureFromDevice, pixels);
}

int32_t SourceDialog(HWND parent) {
  if (!g_openLink) return kCaptureDialogUnavailable;
  return DialogResult(CallThunk<decltype(&LUMOPLUG_VideoSourceDialog)>(
      ThunkIndex::kVideoSourceDialog, Handle16(parent)));
}

int32_t FormatDialog(HWND parent) {
  if (!g_openLink) return kCaptureDialogUnavailable;
  return DialogResult(CallThunk<decltype(&LUMOPLUG_VideoFormatDialog)>(
      ThunkIndex::kVideoFormatDialog, Handle16(parent)));
}

// Shown with or without an open camera, as the control panel shows it.
int32_t ConfigDialog(HWND parent) {
  try {
    ThunkLink link;
    if (!link.connected()) return kCaptureDialogUnavailable;
    return DialogResult(
        CallThunk<decltype(&LUMOPLUG_ConfigDialog)>(ThunkIndex::kConfigDialog, Handle16(parent)));
  } catch (...) {
    return kCaptureDialogUnavailable;
  }
}

const LumoCaptureDriverTable kDriver{sizeof(LumoCaptureDriverTable),
                                     " Lumo USB Camera",
                                     "Version 1.00",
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
}  // namespace lumo::lumo95

extern "C" __attribute__((visibility("default"))) const LumoCaptureDriverTable*
LumoCaptureDriver() {
  return &lumo::lumo95::kDriver;
}
