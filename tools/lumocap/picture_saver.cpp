/*
 * Encodes each picture into one reused buffer and sends the bytes to a file for each target, or to
 * standard output. Folders, RemoveStaleTemporaries and CheckFree work from the same plan and
 * patterns as Save, so they look at the very names Save writes. A name enters saved_ only after
 * its write succeeded. Save stops at the first error, and the files it had already written for
 * that frame stay in place and in the list.
 */
#include "tools/lumocap/picture_saver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/lumocap/picture_encoding.h"

namespace lumo::capture {

namespace {

constexpr const char* kStandardOutputName = "-";

std::string WriteStandardOutput(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // A pipe may take only part of the bytes in one call, so each round goes on from where the
    // last one stopped.
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    // A signal that arrives before any byte was taken is no failure; the same bytes are offered
    // again.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      return std::string("cannot write the picture to standard output: ") + std::strerror(errno);
    }
    done += static_cast<size_t>(written);
  }
  return {};
}

}  // namespace

PictureSaver::PictureSaver(OutputPlan plan, int jpegQuality, Existing existing)
    : plan_(std::move(plan)), jpegQuality_(jpegQuality), existing_(existing) {}

std::vector<std::filesystem::path> PictureSaver::Folders() const {
  std::vector<std::filesystem::path> folders;
  // The pattern for "-" has an empty folder, which must not be created or searched as if it were a
  // real one.
  if (plan_.standardOutput) return folders;
  for (const OutputTarget& target : plan_.targets) {
    // PNG and BMP pictures in "out" yield one entry, so the folder is searched once for leftovers.
    if (std::find(folders.begin(), folders.end(), target.pattern.Folder()) == folders.end()) {
      folders.push_back(target.pattern.Folder());
    }
  }
  return folders;
}

int PictureSaver::RemoveStaleTemporaries() const {
  int removed = 0;
  for (const std::filesystem::path& folder : Folders()) {
    // The namespace must be spelled out: inside the class the plain name finds this method, which
    // hides the free function. The test passed along limits the removal to leftovers of names this
    // plan writes.
    removed += capture::RemoveStaleTemporaries(folder, [this, &folder](std::string_view name) {
      return std::any_of(plan_.targets.begin(), plan_.targets.end(), [&](const OutputTarget& t) {
        return t.pattern.Folder() == folder && t.pattern.Matches(name);
      });
    });
  }
  return removed;
}

std::string PictureSaver::CheckFree(int number) const {
  if (existing_ != Existing::kKeep || plan_.standardOutput) return {};
  for (const OutputTarget& target : plan_.targets) {
    std::error_code ignored;
    const std::filesystem::path path = target.pattern.Path(number);
    // symlink_status looks at the link itself, so even a link that leads nowhere counts as a file
    // in the way; exists on the path alone would follow it and report nothing.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ignored))) {
      return path.string() + " exists and is not replaced";
    }
  }
  return {};
}

std::string PictureSaver::Encode(const DibPicture& picture, FileFormat format) {
  switch (format) {
    case FileFormat::kPng:
      return EncodePng(picture, &encoded_);
    case FileFormat::kJpeg:
      return EncodeJpeg(picture, jpegQuality_, &encoded_);
    case FileFormat::kBmp:
      EncodeBmp(picture, &encoded_);
      return {};
  }
  return "unknown file format";
}

std::string PictureSaver::Save(const DibPicture& picture, int number) {
  for (const OutputTarget& target : plan_.targets) {
    if (std::string error = Encode(picture, target.format); !error.empty()) return error;
    if (plan_.standardOutput) {
      if (std::string error = WriteStandardOutput(encoded_); !error.empty()) return error;
      saved_.push_back(kStandardOutputName);
      continue;
    }
    const std::filesystem::path path = target.pattern.Path(number);
    // existing_ is passed on even where CheckFree found the name free, because a file may have
    // appeared there since.
    if (std::string error = WriteFileAtomically(path, encoded_, existing_); !error.empty()) {
      return error;
    }
    saved_.push_back(path.string());
  }
  return {};
}

}  // namespace lumo::capture
