// The transfers that hand out the whole picture at once (native and file), and the image
// description and palette read from it.
#pragma once

#include <string>

#include "platform/twain/twain_types.h"
#include "twain/prepared_image.h"
#include "twain/reply.h"
#include "twain/shared_memory.h"
#include "twain/source_window.h"

namespace lumo::twain {

// A copy of the packed DIB in a new block of `memory`, whose handle goes to `handle`
// (pointer-sized, as 64-bit hosts declare it); the application frees it.
Reply TransferNative(const PreparedImage& image, SourceWindow& window, const SharedMemory& memory,
                     TW_HANDLE* handle);
// The picture as a BMP file at `path`.
Reply TransferFile(const PreparedImage& image, const std::string& path, SourceWindow& window);
Reply DescribeImage(const PreparedImage& image, TW_IMAGEINFO* info);
Reply DescribePalette(const PreparedImage& image, TW_PALETTE8* palette);

}  // namespace lumo::twain
