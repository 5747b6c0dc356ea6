// What a capture driver module offers the capture window: one export, LumoCaptureDriver, that
// returns the driver's table. Calls come from the thread of the window that connected the driver,
// one at a time, Open first and Close last; a driver serves one connection at a time.
#pragma once

#include <cstdint>

#include "platform/ui/bitmap_info.h"
#include "platform/ui/ui_types.h"

constexpr const char* kCaptureDriverExport = "LumoCaptureDriver";

// Dialog results.
constexpr int32_t kCaptureDialogApplied = 1;
constexpr int32_t kCaptureDialogCancelled = 0;
constexpr int32_t kCaptureDialogUnavailable = -1;

struct LumoCaptureDriverCaps {
  int32_t hasSourceDialog;
  int32_t hasFormatDialog;
  int32_t hasConfigDialog;
};

struct LumoCaptureDriverTable {
  uint32_t size;            // sizeof(LumoCaptureDriverTable); a table of another size is not used
  const char* description;  // as the driver list reports it
  const char* version;
  // 1 when the device is open and a format is current.
  int32_t (*Open)();
  void (*Close)();
  int32_t (*GetCaps)(LumoCaptureDriverCaps* caps);
  // The current destination format: uncompressed 8-bit grey, 16-bit 5-5-5 or 24-bit rows.
  int32_t (*GetFormat)(BITMAPINFOHEADER* header);
  // 1 when the driver accepts the format and makes it current; the window reads it back.
  int32_t (*SetFormat)(BITMAPINFOHEADER* header);
  // Fills `pixels` (`size` bytes, at least the current format's image) with one frame's rows.
  int32_t (*GrabFrame)(uint8_t* pixels, uint32_t size);
  // Modal dialogs owned by `parent`; results as above. A dialog may change the current format.
  int32_t (*SourceDialog)(HWND parent);
  int32_t (*FormatDialog)(HWND parent);
  int32_t (*ConfigDialog)(HWND parent);
};

using LumoCaptureDriverProc = const LumoCaptureDriverTable* (*)();
