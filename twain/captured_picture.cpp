/*
 * Turns a BMP file into a packed DIB in a movable global block. ReadCapturedPicture reads what
 * follows the file header, widens 16-bit pictures to 24 bits, and copies other depths unchanged if
 * DescribePackedDib accepts them. Failures give an empty block. The file is consumed: once opened,
 * it is deleted even if its content is rejected.
 */
#include "twain/captured_picture.h"

#include <cstring>
#include <vector>

#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/ui/bitmap_info.h"
#include "twain/prepared_image.h"

namespace lumo::twain {

namespace {

// The characters BM, read as a little-endian WORD.
constexpr WORD kBmpSignature = 0x4D42;
constexpr uint32_t kMaxFileBytes = uint32_t{1} << 30;

// Rounds up to a multiple of 4, as DIB rows require: 5 pixels of 3 bytes take 15 bytes and become
// 16.
uint32_t PaddedRow(uint64_t bytes) { return static_cast<uint32_t>((bytes + 3) & ~uint64_t{3}); }

// The packed DIB after the file header: bfSize - 14 bytes, all of them in the file.
std::vector<BYTE> ReadPackedDib(HANDLE file) {
  const DWORD fileSize = GetFileSize(file, nullptr);
  BITMAPFILEHEADER header{};
  DWORD read = 0;
  // The lower bound on bfSize, 14 + 40 = 54 bytes, guarantees a whole BITMAPINFOHEADER, which
  // later code copies out without testing the size again.
  if (fileSize == INVALID_FILE_SIZE || fileSize > kMaxFileBytes ||
      !ReadFile(file, &header, sizeof header, &read, nullptr) || read != sizeof header ||
      header.bfType != kBmpSignature || header.bfSize < sizeof header + sizeof(BITMAPINFOHEADER) ||
      header.bfSize > fileSize)
    return {};
  std::vector<BYTE> dib(header.bfSize - sizeof header);
  if (!ReadFile(file, dib.data(), static_cast<DWORD>(dib.size()), &read, nullptr) ||
      read != dib.size())
    return {};
  return dib;
}

OwnedBlock BlockOf(const BYTE* bytes, size_t size) {
  OwnedBlock block(GlobalAlloc(GMEM_MOVEABLE, size));
  if (block.get() == nullptr) return {};
  BlockLock target(block.get());
  if (!target) return {};
  std::memcpy(target.data(), bytes, size);
  return block;
}

// Each 5-5-5 pixel becomes blue, green, red bytes; rows stay in their order.
OwnedBlock WidenTo24Bits(const std::vector<BYTE>& dib) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), sizeof header);
  // Refuses top-down pictures and those with colour masks, so the pixels start right after the
  // header and are 5-5-5.
  if (header.biSize != sizeof header || header.biWidth <= 0 || header.biHeight <= 0 ||
      header.biCompression != BI_RGB)
    return {};
  const auto width = static_cast<uint32_t>(header.biWidth);
  const auto height = static_cast<uint32_t>(header.biHeight);
  const uint64_t sourceRow = PaddedRow(uint64_t{width} * 2);
  const uint64_t targetRow = PaddedRow(uint64_t{width} * 3);
  // The products are formed in 64 bits, where a 32-bit row size times a 31-bit height cannot wrap.
  if (sizeof header + sourceRow * height > dib.size() || targetRow * height > kMaxFileBytes)
    return {};
  const size_t size = sizeof header + targetRow * height;
  // The loop writes only the pixels; zeroed memory gives the padding at each row's end a defined
  // value.
  OwnedBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size));
  if (block.get() == nullptr) return {};
  BlockLock target(block.get());
  if (!target) return {};
  header.biBitCount = 24;
  header.biSizeImage = static_cast<DWORD>(targetRow * height);
  std::memcpy(target.data(), &header, sizeof header);
  for (uint32_t y = 0; y < height; ++y) {
    const BYTE* from = dib.data() + sizeof header + y * sourceRow;
    BYTE* to = target.data() + sizeof header + y * targetRow;
    for (uint32_t x = 0; x < width; ++x) {
      // Blue is in the low five bits and bit 15 is ignored. For example, 0x7C1F gives blue 248,
      // green 0 and red 248; the shift by 3 makes 248 the highest level.
      const unsigned v = from[x * 2] | (from[x * 2 + 1] << 8);
      to[x * 3] = static_cast<BYTE>((v & 0x1F) << 3);
      to[x * 3 + 1] = static_cast<BYTE>(((v >> 5) & 0x1F) << 3);
      to[x * 3 + 2] = static_cast<BYTE>(((v >> 10) & 0x1F) << 3);
    }
  }
  return block;
}

}  // namespace

OwnedBlock ReadCapturedPicture(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  const std::vector<BYTE> dib = ReadPackedDib(file);
  // The file was opened without sharing, so it has to be closed before it can be deleted.
  CloseHandle(file);
  DeleteFileA(path.c_str());
  if (dib.empty()) return {};
  WORD bits = 0;
  std::memcpy(&bits, dib.data() + offsetof(BITMAPINFOHEADER, biBitCount), sizeof bits);
  // Decided before DescribePackedDib, since WidenTo24Bits makes its own checks.
  if (bits == 16) return WidenTo24Bits(dib);
  if (!DescribePackedDib(dib.data(), dib.size())) return {};
  return BlockOf(dib.data(), dib.size());
}

}  // namespace lumo::twain
