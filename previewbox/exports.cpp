// The library's exports, bound by ordinal. Each returns its failure value (0, or a null window)
// for input it cannot use, and no exception leaves it.
#include <cstdint>
#include <cstring>

#include "previewbox/box_window.h"

#define FRAMEVIEW_EXPORT extern "C" __attribute__((visibility("default")))

using namespace lumo::previewbox;

namespace {

// Result is named at each call, so that a lambda returning FALSE or nullptr converts to the
// export's own type. C callers cannot handle a C++ exception, which is why the catch takes
// everything.
template <typename Result, typename Call>
Result Guarded(Result failure, Call call) {
  try {
    return call();
  } catch (...) {
    return failure;
  }
}

// Sizes handed over in 16 bits: the low half, sign-extended, whatever the caller left above it.
int32_t Low16(int32_t value) { return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFF); }

}  // namespace

FRAMEVIEW_EXPORT HWND CreatePreViewBox(DWORD /*unused*/, HWND parent, int32_t x, int32_t y,
                                       int32_t width, int32_t height, DWORD /*unused*/) {
  return Guarded<HWND>(nullptr, [&]() -> HWND {
    // Takes all 32 bits, unlike SetPreviewSize: 70000 stays 70000 and is refused, where its low
    // half would be 4464 and pass.
    const PreviewArea area{width, height};
    if (!IsUsableArea(area)) return nullptr;
    return CreateBoxWindow(parent, x, y, area);
  });
}

FRAMEVIEW_EXPORT BOOL SetPreviewSize(int32_t width, int32_t height) {
  return Guarded<BOOL>(FALSE, [&] {
    // 0x10000 + 160 is read as 160, while 0xFFFF becomes -1 and is then refused.
    const PreviewArea area{Low16(width), Low16(height)};
    if (!IsUsableArea(area)) return FALSE;
    ResizeBox(area);
    return TRUE;
  });
}

FRAMEVIEW_EXPORT BOOL pvbGetSelectRect(int32_t* selection) {
  if (selection == nullptr) return FALSE;
  const Selection& s = TheBox().selection;
  const int32_t values[4] = {s.left, s.top, s.right, s.bottom};
  std::memcpy(selection, values, sizeof values);
  return TRUE;
}

FRAMEVIEW_EXPORT BOOL pvbSetSelectRect(const int32_t* selection) {
  if (selection == nullptr) return FALSE;
  BoxState& box = TheBox();
  // Clamped against the area of this moment, so a caller that changes both sets the size first.
  box.selection =
      ClampedToArea(Selection{selection[0], selection[1], selection[2], selection[3]}, box.area);
  RedrawBox();
  return TRUE;
}

FRAMEVIEW_EXPORT BOOL pvbCalcWindowSize(int32_t width, int32_t height, int32_t* cx, int32_t* cy) {
  if (cx == nullptr || cy == nullptr) return FALSE;
  // Added in 64 bits, as INT32_MAX + 49 would overflow an int32_t. Both outputs stay untouched
  // unless both sums fit.
  const int64_t boxWidth = int64_t{width} + kBoxExtraWidth;
  const int64_t boxHeight = int64_t{height} + kBoxExtraHeight;
  if (boxWidth > INT32_MAX || boxHeight > INT32_MAX) return FALSE;
  *cx = static_cast<int32_t>(boxWidth);
  *cy = static_cast<int32_t>(boxHeight);
  return TRUE;
}

FRAMEVIEW_EXPORT BOOL pvbSetNotifyCallBack(SelectionNotify callback) {
  TheBox().notify = callback;
  return TRUE;
}

FRAMEVIEW_EXPORT BOOL pvbResetSelectRect() {
  BoxState& box = TheBox();
  box.selection = WholeArea(box.area);
  RedrawBox();
  return TRUE;
}

// Nothing is lost in the casts, as a side accepted by IsUsableArea is at most 32767 - 49 = 32718.
FRAMEVIEW_EXPORT BOOL GetPreviewSize(int16_t* width, int16_t* height) {
  if (width == nullptr || height == nullptr) return FALSE;
  *width = static_cast<int16_t>(TheBox().area.width);
  *height = static_cast<int16_t>(TheBox().area.height);
  return TRUE;
}

// A null text takes the idle text away.
FRAMEVIEW_EXPORT BOOL pvbSetPreviewIdleMessage(const char* text) {
  BoxState& box = TheBox();
  // The old text goes before the new one is allocated, so a refused allocation returns FALSE with
  // no idle text left, not with the old one.
  box.idle_text.reset();
  RedrawBox();
  if (text == nullptr) return TRUE;
  // Counts the terminating zero, so that the copy is a complete C string.
  const size_t bytes = std::strlen(text) + 1;
  HeapBlock copy = AllocateHeapBlock(bytes);
  if (!copy) return FALSE;
  std::memcpy(copy.get(), text, bytes);
  box.idle_text = std::move(copy);
  return TRUE;
}
