/*
 * Writes a frame as a BMP by building the file header and grey table in memory, sending four
 * blocks to disk in file order, and deleting the file if a write or the close fails.
 */
#include "platform/vfw/dib_file.h"

#include <array>

#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace lumo::vfw {
namespace {

constexpr WORD kBmpSignature = 0x4D42;  // "BM"

bool WriteAll(HANDLE file, const void* data, uint32_t size) {
  if (size == 0) return true;
  DWORD written = 0;
  return WriteFile(file, data, size, &written, nullptr) && written == size;
}

}  // namespace

bool SaveFrameAsBmp(const char* path, const FrameFormat& format, const uint8_t* pixels) {
  if (path == nullptr || *path == '\0' || pixels == nullptr) return false;
  std::array<RGBQUAD, kGreyLevels> greys;
  for (uint32_t i = 0; i < kGreyLevels; ++i) {
    const BYTE level = static_cast<BYTE>(i);
    greys[i] = RGBQUAD{level, level, level, 0};
  }
  // Only 8-bit frames have a table: 256 entries of 4 bytes put the pixels at 14 + 40 + 1024 =
  // 1078, while the other depths give 0 bytes and an offset of 54.
  const uint32_t tableBytes = format.colourCount * sizeof(RGBQUAD);
  const uint32_t offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + tableBytes;
  const BITMAPFILEHEADER fileHeader{kBmpSignature, offset + format.imageSize, 0, 0, offset};

  HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool written = WriteAll(file, &fileHeader, sizeof fileHeader) &&
                       WriteAll(file, &format.header, sizeof format.header) &&
                       WriteAll(file, greys.data(), tableBytes) &&
                       WriteAll(file, pixels, format.imageSize);
  // Closed before the result is tested, so a failed write releases the handle too and the file is
  // no longer open when it is deleted.
  const bool closed = CloseHandle(file);
  if (written && closed) return true;
  DeleteFileA(path);
  return false;
}

}  // namespace lumo::vfw
