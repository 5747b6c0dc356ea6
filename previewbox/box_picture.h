// The picture the box shows: its own copy of a packed DIB, turned once into a device-dependent
// bitmap in a memory context (with a logical palette for pictures of 8 bits or fewer), so that a
// repaint only stretches it.
#pragma once

#include <memory>

#include "platform/ui/gdi.h"
#include "previewbox/heap_block.h"

namespace lumo::previewbox {

class BoxPicture {
 public:
  // Copies the whole global block. Null when the block is none, does not hold a picture that can
  // be shown, or the copy or its bitmap cannot be made; the caller keeps its block either way.
  static std::unique_ptr<BoxPicture> FromBlock(HWND box, HGLOBAL block);
  ~BoxPicture();
  BoxPicture(const BoxPicture&) = delete;
  BoxPicture& operator=(const BoxPicture&) = delete;

  // The whole picture onto the rectangle, without smoothing.
  void StretchOnto(HDC dc, int x, int y, int width, int height) const;

 private:
  BoxPicture() = default;

  HeapBlock copy_;
  HDC memory_ = nullptr;
  HPALETTE palette_ = nullptr;
  HPALETTE old_palette_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace lumo::previewbox
