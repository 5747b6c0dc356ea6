/*
 * Hands a finished packed DIB to the application as a copied memory block or as a BMP file, and
 * reads the image information and the palette from the same block. The functions first check that
 * a picture exists, then lock its block for a scope of their own. All but the native copy rely on
 * DescribePackedDib for the offsets and sizes they use. The window goes back to its idle look here
 * only when a transfer succeeds.
 */
#include "twain/image_transfers.h"

#include <cstring>

#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace lumo::twain {

namespace {

constexpr WORD kBmpSignature = 0x4D42;  // "BM"

class WriteHandle {
 public:
  // Share mode 0 keeps others from opening the file while it is written, and CREATE_ALWAYS empties
  // one that already lies at the path.
  explicit WriteHandle(const std::string& path)
      : file_(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~WriteHandle() { Close(); }
  WriteHandle(const WriteHandle&) = delete;
  WriteHandle& operator=(const WriteHandle&) = delete;

  bool is_open() const { return file_ != INVALID_HANDLE_VALUE; }
  bool Write(const void* bytes, DWORD size) {
    DWORD written = 0;
    // A write can succeed with fewer bytes than asked for, so the count is checked as well.
    return WriteFile(file_, bytes, size, &written, nullptr) && written == size;
  }
  // Reports a failed close, so that TransferFile can count it as a failed write. A later call,
  // such as the destructor's, finds no handle and returns true.
  bool Close() {
    if (file_ == INVALID_HANDLE_VALUE) return true;
    const bool closed = CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE file_;
};

}  // namespace

Reply TransferNative(const PreparedImage& image, SourceWindow& window, const SharedMemory& memory,
                     TW_HANDLE* handle) {
  if (handle == nullptr) return FailWith(TWCC_BADVALUE);
  if (!image.exists()) return FailWith(TWCC_OPERATIONERROR);
  const size_t size = GlobalSize(image.block());
  TW_HANDLE copy = memory.Allocate(size);
  if (copy == nullptr) return FailWith(TWCC_LOWMEMORY);
  bool copied = false;
  {
    // The scope ends both locks before the copy is freed below or handed out.
    BlockLock source(image.block());
    SharedMemory::Lock target(memory, copy);
    if (source && target) {
      std::memcpy(target.data(), source.data(), size);
      copied = true;
    }
  }
  if (!copied) {
    // The application has not received this handle, so nobody else would free it.
    memory.Free(copy);
    return FailWith(TWCC_LOWMEMORY);
  }
  window.RestoreIdleLook();
  *handle = copy;
  return Succeed(TWRC_XFERDONE);
}

Reply TransferFile(const PreparedImage& image, const std::string& path, SourceWindow& window) {
  if (!image.exists()) return FailWith(TWCC_SEQERROR);
  BlockLock lock(image.block());
  if (!lock) return FailWith(TWCC_LOWMEMORY);
  const auto layout = DescribePackedDib(lock.data(), GlobalSize(image.block()));
  if (!layout) return FailWith(TWCC_OPERATIONERROR);

  window.SetProgressRange(0, 3);
  WriteHandle file(path);
  if (path.empty() || !file.is_open()) return FailWith(TWCC_BUMMER);
  BITMAPFILEHEADER file_header{};
  file_header.bfType = kBmpSignature;
  // With pixels_offset 40 and pixel_bytes 1000, bfOffBits is 40 + 14 = 54 and bfSize is 1054.
  file_header.bfOffBits = layout->pixels_offset + sizeof(BITMAPFILEHEADER);
  file_header.bfSize = file_header.bfOffBits + layout->pixel_bytes;
  bool written = file.Write(&file_header, sizeof file_header) &&
                 file.Write(lock.data(), layout->pixels_offset);
  if (written) {
    window.SetProgressPosition(1);
    written = file.Write(lock.data() + layout->pixels_offset, layout->pixel_bytes) && file.Close();
  }
  if (!written) {
    // A half-written picture must not pass for a finished one.
    file.Close();
    // The file was opened without sharing, so it has to be closed before it can be deleted.
    DeleteFileA(path.c_str());
    return FailWith(TWCC_BUMMER);
  }
  window.RestoreIdleLook();
  return Succeed(TWRC_XFERDONE);
}

Reply DescribeImage(const PreparedImage& image, TW_IMAGEINFO* info) {
  if (info == nullptr) return FailWith(TWCC_BADVALUE);
  if (!image.exists()) return FailWith(TWCC_OPERATIONERROR);
  BlockLock lock(image.block());
  // A failed lock becomes an empty layout, so one test below covers both failures.
  const auto layout =
      lock ? DescribePackedDib(lock.data(), GlobalSize(image.block())) : std::nullopt;
  if (!layout) return FailWith(TWCC_OPERATIONERROR);
  const BITMAPINFOHEADER& h = layout->header;
  *info = {};
  info->XResolution.Whole = static_cast<TW_INT16>(h.biXPelsPerMeter & 0xFFFF);
  info->YResolution.Whole = static_cast<TW_INT16>(h.biYPelsPerMeter & 0xFFFF);
  info->ImageWidth = h.biWidth;
  info->ImageLength = h.biHeight;
  info->BitsPerPixel = static_cast<TW_INT16>(h.biBitCount);
  info->Planar = 0;
  info->Compression = TWCP_NONE;
  // A bit count of 8 gives one sample of 8 bits, an index into the palette; 24 gives three samples
  // of 8.
  if (h.biBitCount < 16) {
    info->SamplesPerPixel = 1;
    info->BitsPerSample[0] = static_cast<TW_INT16>(h.biBitCount);
    info->PixelType = TWPT_PALETTE;
  } else {
    info->SamplesPerPixel = 3;
    info->BitsPerSample[0] = info->BitsPerSample[1] = info->BitsPerSample[2] = 8;
    info->PixelType = TWPT_RGB;
  }
  return Succeed();
}

Reply DescribePalette(const PreparedImage& image, TW_PALETTE8* palette) {
  if (palette == nullptr) return FailWith(TWCC_BADVALUE);
  if (!image.exists()) return FailWith(TWCC_SEQERROR);
  BlockLock lock(image.block());
  const auto layout =
      lock ? DescribePackedDib(lock.data(), GlobalSize(image.block())) : std::nullopt;
  if (!layout) return FailWith(TWCC_OPERATIONERROR);
  palette->NumColors = static_cast<TW_UINT16>(layout->palette_entries);
  palette->PaletteType = TWPA_RGB;
  for (uint32_t i = 0; i < layout->palette_entries; ++i) {
    RGBQUAD entry;
    // Entry 2 lies 8 bytes past palette_offset. RGBQUAD stores blue first, so the channels are
    // picked by name for the red, green, blue order below.
    std::memcpy(&entry, lock.data() + layout->palette_offset + i * sizeof entry, sizeof entry);
    palette->Colors[i] = {static_cast<TW_UINT8>(i), entry.rgbRed, entry.rgbGreen, entry.rgbBlue};
  }
  return Succeed();
}

}  // namespace lumo::twain
