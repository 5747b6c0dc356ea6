/*
 * Compresses a picture to JPEG in memory through libjpeg's callbacks. The destination functions
 * let the library write straight into the caller's vector, growing it when full and trimming it at
 * the end. The error function jumps back into Encode, where the library's default would end the
 * process. Rows are converted and handed over one at a time, top row first.
 */
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "tools/lumocap/picture_encoding.h"

// After the platform's types, whose TRUE and FALSE libjpeg's macros would otherwise replace; and
// after <cstdio>, which it needs.
#include <jpeglib.h>

namespace lumo::capture {

namespace {

// The least room a picture starts with, in bytes.
constexpr size_t kGrowth = 64 * 1024;

// Compressed bytes go straight into the caller's vector, which keeps its room between pictures.
struct VectorDestination {
  // Must stay the first member: libjpeg keeps a pointer to it, and the callbacks cast that back to
  // the whole structure.
  jpeg_destination_mgr manager;
  std::vector<uint8_t>* out;
};

void StartDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // Takes all the room the vector already has. Until EndDestination runs, its size is the room
  // available and not the bytes written.
  destination->out->resize(std::max(destination->out->capacity(), kGrowth));
  destination->manager.next_output_byte = destination->out->data();
  destination->manager.free_in_buffer = destination->out->size();
}

boolean GrowDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // libjpeg calls this only when the buffer is full, so the whole size is data: 65536 bytes become
  // 131072 and writing resumes at offset 65536. The resize may move the storage, so both fields
  // are set anew.
  const size_t used = destination->out->size();
  destination->out->resize(used * 2);
  destination->manager.next_output_byte = destination->out->data() + used;
  destination->manager.free_in_buffer = destination->out->size() - used;
  return TRUE;
}

void EndDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // Cuts off the unused tail: 131072 bytes with 31072 free leave 100000.
  destination->out->resize(destination->out->size() - destination->manager.free_in_buffer);
}

struct ErrorJump {
  // First for the same reason as in VectorDestination: JumpOnError casts cinfo->err back.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<ErrorJump*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->message);
  // libjpeg requires that its error_exit never return; the text is formatted first, into storage
  // that outlives the jump.
  std::longjmp(error->jump, 1);
}

void IgnoreMessage(j_common_ptr) {}

// libjpeg jumps out of here on errors, so nothing with a destructor may live in this frame.
bool Encode(jpeg_compress_struct* cinfo, ErrorJump* error, const DibPicture& picture, int quality,
            JSAMPLE* row) {
  // Gives 0 when first reached; a jump from JumpOnError arrives here again with 1.
  if (setjmp(error->jump) != 0) return false;
  const bool grey = picture.Bits() == 8;
  cinfo->image_width = static_cast<JDIMENSION>(picture.Width());
  cinfo->image_height = static_cast<JDIMENSION>(picture.Height());
  cinfo->input_components = grey ? 1 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  // The defaults depend on the input colour space, so that must be set before this call.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  for (int32_t y = 0; y < picture.Height(); ++y) {
    TopDownRow(picture, y, row);
    JSAMPROW rows[] = {row};
    jpeg_write_scanlines(cinfo, rows, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

std::string EncodeJpeg(const DibPicture& picture, int quality, std::vector<uint8_t>* out) {
  out->clear();
  if (picture.Width() <= 0 || picture.Height() <= 0) return "empty picture";
  jpeg_compress_struct cinfo{};
  ErrorJump error{};
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  error.manager.output_message = IgnoreMessage;
  jpeg_create_compress(&cinfo);
  VectorDestination destination{};
  destination.manager.init_destination = StartDestination;
  destination.manager.empty_output_buffer = GrowDestination;
  destination.manager.term_destination = EndDestination;
  destination.out = out;
  cinfo.dest = &destination.manager;
  // Owned here because a jump out of Encode would skip the vector's destructor. Three bytes a
  // pixel is enough for colour and more than grey needs.
  std::vector<JSAMPLE> row(static_cast<size_t>(picture.Width()) * 3);
  const bool encoded = Encode(&cinfo, &error, picture, quality, row.data());
  // Reached after success and failure alike, so the library's memory is released either way. `out`
  // holds a picture only when the returned text is empty.
  jpeg_destroy_compress(&cinfo);
  if (!encoded) return std::string("libjpeg: ") + error.message;
  return {};
}

}  // namespace lumo::capture
