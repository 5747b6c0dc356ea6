/*
 * Runs the staged programs as child processes and takes apart what they print and write.
 * RunProgram sends the child's output to files, waits for its exit, and returns status and text in
 * a ProgramRun; Lumocap is that call with the program name filled in. Tests pass the captured text
 * to Summary, then pick members with Text and Number. Pictures go through FilesIn and ReadAll to
 * the header readers and pixel decoders, which both yield top-down rows so that a PNG and a BMP
 * can be compared directly.
 */
#include "tests/lumocap_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

#include "tests/support/scoped_env.h"

extern char** environ;

namespace lumo::test {

namespace fs = std::filesystem;

// Binary mode keeps picture bytes unchanged. A file that cannot be opened reads as an empty
// string, with no error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  // Directory order is unspecified; sorting puts zero-padded frame names in capture order.
  std::sort(files.begin(), files.end());
  return files;
}

ProgramRun RunProgram(const char* name, const std::vector<std::string>& args,
                      const RunSetup& setup) {
  const TempDir capture;
  const std::string program = (StageDir() / "bin" / name).string();
  // argv borrows the characters of program and args, so both must stay alive and unchanged until
  // the spawn.
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Output goes to files rather than pipes, so a child that prints a lot cannot block on a full
  // pipe while the parent sits in waitpid.
  const std::string out =
      setup.stdoutPath.empty() ? (capture.path() / "out").string() : setup.stdoutPath;
  const std::string err = (capture.path() / "err").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  ProgramRun run;
  // The child gets the environment as it is at this moment, so settings must be made before the
  // call. If the spawn fails, status stays -1.
  if (posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ) == 0) {
    // Runs before waitpid reaps the child, so the pid still belongs to it even if it has already
    // exited.
    if (setup.whileRunning) setup.whileRunning(pid);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&files);
  if (setup.stdoutPath.empty()) run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

ProgramRun Lumocap(const std::vector<std::string>& args, const RunSetup& setup) {
  return RunProgram("lumocap", args, setup);
}

JsonValue Summary(const std::string& text) {
  const std::optional<JsonValue> summary = ParseJson(text);
  if (!summary || summary->kind != JsonValue::Kind::kObject) {
    // ASSERT macros need a void function, so the failure is recorded here and an empty value
    // returned for the test to go on with.
    ADD_FAILURE() << "not one JSON object: " << text;
    return {};
  }
  using Kind = JsonValue::Kind;
  const std::pair<const char*, Kind> kMembers[] = {
      {"camera", Kind::kString},   {"profile", Kind::kString},       {"width", Kind::kNumber},
      {"height", Kind::kNumber},   {"bits", Kind::kNumber},          {"skipped", Kind::kNumber},
      {"frames", Kind::kNumber},   {"repeats", Kind::kNumber},       {"seconds", Kind::kNumber},
      {"fps", Kind::kNumber},      {"shutter", Kind::kNumber},       {"gain", Kind::kNumber},
      {"settled", Kind::kBoolean}, {"exposureState", Kind::kString}, {"brightness", Kind::kNumber},
      {"saved", Kind::kArray},     {"interrupted", Kind::kBoolean}};
  for (const auto& [key, kind] : kMembers) {
    const JsonValue* member = summary->Member(key);
    EXPECT_TRUE(member != nullptr && member->kind == kind) << key << " in " << text;
  }
  return *summary;
}

std::string Text(const JsonValue& value, const char* key) {
  const JsonValue* member = value.Member(key);
  if (member == nullptr) return {};
  if (member->kind == JsonValue::Kind::kBoolean) return member->boolean ? "true" : "false";
  return member->text;
}

double Number(const JsonValue& value, const char* key) {
  const JsonValue* member = value.Member(key);
  // A missing member yields -1, which fails lower bounds such as "greater than 0".
  return member != nullptr ? member->number : -1;
}

uint32_t Little32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Copies in host byte order, which gives the file's value on a little-endian machine. The caller
  // must ensure that at + 4 bytes exist.
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

uint32_t Big32(const std::string& bytes, size_t at) {
  // Unsigned bytes keep values above 0x7F from being sign-extended: 00 00 00 B0 gives 176.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::vector<uint8_t> DecodePng(const std::string& file, int channels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
  // The format must be set between the two read calls, because PNG_IMAGE_SIZE depends on it.
  image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  return pixels;
}

std::vector<uint8_t> BmpPixelsTopDown(const std::string& file, int channels) {
  const uint32_t offset = Little32(file, 10);
  const auto width = static_cast<int32_t>(Little32(file, 18));
  const auto height = static_cast<int32_t>(Little32(file, 22));
  // Rows are padded to a multiple of four bytes: 5 pixels of 3 bytes take 15, stored as 16.
  const size_t stride = (size_t(width) * channels + 3) / 4 * 4;
  std::vector<uint8_t> pixels;
  // The last stored row is the top line, so reading starts there.
  for (int32_t y = height - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const uint8_t*>(file.data() + offset + y * stride);
    for (int32_t x = 0; x < width; ++x) {
      if (channels == 1) {
        // The palette index is taken as the grey value, which holds when entry i is grey i.
        pixels.push_back(row[x]);
      } else {
        // BMP stores blue, green, red; the order is turned round to match DecodePng.
        pixels.insert(pixels.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
      }
    }
  }
  return pixels;
}

double MeanLuminance(const std::vector<uint8_t>& rgb) {
  // An empty picture, as from a failed decode, counts as black and avoids a division by zero.
  if (rgb.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    sum += 0.299 * rgb[i] + 0.587 * rgb[i + 1] + 0.114 * rgb[i + 2];
  }
  return sum / double(rgb.size() / 3);
}

}  // namespace lumo::test
