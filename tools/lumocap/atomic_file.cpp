#include "tools/lumocap/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumo::capture {

namespace {

std::string Describe(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() + ": " + std::strerror(error);
}

// The temporary name: hidden, in the same folder (so the rename stays on one file system), and
// owned by this process.
std::filesystem::path TemporaryFor(const std::filesystem::path& path) {
  std::string name(1, '.');
  name.append(path.filename().string()).append(1, '.').append(std::to_string(getpid()));
  name.append(".tmp");
  return path.parent_path() / name;
}

// Opens a new file at `temporary`. Whatever already stands at that name, a link planted there or
// one left by a crashed run, is never written through: it is unlinked and the file made afresh.
int CreateTemporary(const std::filesystem::path& temporary, mode_t mode) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = open(temporary.c_str(), kFlags, mode);
  if (fd < 0 && errno == EEXIST && unlink(temporary.c_str()) == 0) {
    fd = open(temporary.c_str(), kFlags, mode);
  }
  return fd;
}

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return true;
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path temporary = TemporaryFor(path);
  const int fd = CreateTemporary(temporary, 0666);
  if (fd < 0) return Describe(path, errno);
  int error = 0;
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Describe(path, error);
  }
  return {};
}

std::string CheckWritable(const std::filesystem::path& folder) {
  const std::filesystem::path probe = TemporaryFor(folder / "probe");
  const int fd = CreateTemporary(probe, 0600);
  if (fd < 0) {
    return "cannot write into folder " + folder.string() + ": " + std::strerror(errno);
  }
  close(fd);
  unlink(probe.c_str());
  return {};
}

}  // namespace lumo::capture
