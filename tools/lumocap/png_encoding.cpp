/*
 * Encodes a picture as PNG in memory through libpng, whose callbacks append to the caller's vector
 * and record the error text. EncodePng owns the sink, the row buffer and the libpng structures,
 * while the inner Encode makes the calls that write the picture. When one of those fails,
 * ReportError jumps back into Encode, which returns false. EncodePng then releases the structures
 * in the same place as after a success.
 */
#include <png.h>

#include <csetjmp>

#include "tools/lumocap/picture_encoding.h"

namespace lumo::capture {

namespace {

struct PngSink {
  std::vector<uint8_t>* out;
  std::string error;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + length);
}

// Bytes in memory need no flushing, but the callback must exist: given null, libpng falls back on
// its own, which takes the sink for a FILE.
void FlushSink(png_structp) {}

void ReportError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  // The text is copied before the jump, since the message may not outlive the libpng call that
  // made it.
  sink->error = message;
  // libpng requires that its error handler does not return; the jump lands at the setjmp in
  // Encode.
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng jumps out of here on errors, so nothing with a destructor may live in this frame.
bool Encode(png_structp png, png_infop info, const DibPicture& picture, png_bytep row) {
  // Must come before the libpng calls below, as it sets the place their errors jump to. It returns
  // 0 when set and 1 when ReportError jumps.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  const bool grey = picture.Bits() == 8;
  const auto width = static_cast<png_uint_32>(picture.Width());
  png_set_IHDR(png, info, width, static_cast<png_uint_32>(picture.Height()), 8,
               grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Fast compression: the pictures are written while the camera keeps streaming.
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    TopDownRow(picture, y, row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::string EncodePng(const DibPicture& picture, std::vector<uint8_t>* out) {
  out->clear();
  if (picture.Width() <= 0 || picture.Height() <= 0) return "empty picture";
  PngSink sink{out, {}};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, ReportError, IgnoreWarning);
  if (png == nullptr) return "libpng cannot start";
  png_infop info = png_create_info_struct(png);
  // Three bytes a pixel fit both kinds of picture: at 640 pixels that is 1920 bytes, of which a
  // grey line uses the first 640.
  std::vector<png_byte> row(static_cast<size_t>(picture.Width()) * 3);
  bool encoded = false;
  if (info != nullptr) {
    png_set_write_fn(png, &sink, WriteToSink, FlushSink);
    encoded = Encode(png, info, picture, row.data());
  }
  png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
  if (!encoded) return sink.error.empty() ? "libpng failed" : "libpng: " + sink.error;
  return {};
}

}  // namespace lumo::capture
