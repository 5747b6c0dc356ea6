#include "tools/lumocap/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace lumo::capture {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kProbeName = "probe";

std::string Describe(const std::filesystem::path& path, int error) {
  return "cannot write " + path.string() + ": " + std::strerror(error);
}

// The temporary name: hidden, in the same folder (so the rename stays on one file system), and
// owned by this process: ".NAME.PID.tmp".
std::filesystem::path TemporaryFor(const std::filesystem::path& path) {
  std::string name(1, '.');
  name.append(path.filename().string()).append(1, '.').append(std::to_string(getpid()));
  name.append(kTemporarySuffix);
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

// Moves the temporary to `path` unless a file is there; 0 or the error.
int RenameWithoutReplacing(const std::filesystem::path& temporary,
                           const std::filesystem::path& path) {
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a hard link is made only where no name is.
  if (link(temporary.c_str(), path.c_str()) != 0) return errno;
  unlink(temporary.c_str());
  return 0;
}

bool ProcessIsGone(pid_t pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// The writer's process id in a name of the form ".NAME.PID.tmp", and the NAME.
bool ParseTemporaryName(std::string_view name, std::string_view* written, pid_t* pid) {
  if (name.size() < 2 || name.front() != '.' || !name.ends_with(kTemporarySuffix)) return false;
  name.remove_prefix(1);
  name.remove_suffix(kTemporarySuffix.size());
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const std::string_view digits = name.substr(dot + 1);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *pid);
  if (error != std::errc() || end != digits.data() + digits.size() || *pid <= 0) return false;
  *written = name.substr(0, dot);
  return true;
}

}  // namespace

std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                                Existing existing) {
  const std::filesystem::path temporary = TemporaryFor(path);
  const int fd = CreateTemporary(temporary, 0666);
  if (fd < 0) return Describe(path, errno);
  int error = 0;
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0) {
    if (existing == Existing::kKeep) {
      error = RenameWithoutReplacing(temporary, path);
    } else if (rename(temporary.c_str(), path.c_str()) != 0) {
      error = errno;
    }
  }
  if (error != 0) {
    unlink(temporary.c_str());
    if (error == EEXIST) return path.string() + " exists and is not replaced";
    return Describe(path, error);
  }
  return {};
}

std::string CheckWritable(const std::filesystem::path& folder) {
  const std::filesystem::path probe = TemporaryFor(folder / std::string(kProbeName));
  const int fd = CreateTemporary(probe, 0600);
  if (fd < 0) {
    return "cannot write into folder " + folder.string() + ": " + std::strerror(errno);
  }
  close(fd);
  unlink(probe.c_str());
  return {};
}

int RemoveStaleTemporaries(const std::filesystem::path& folder,
                           const std::function<bool(std::string_view name)>& written) {
  std::error_code failure;
  std::filesystem::directory_iterator entries(folder, failure);
  if (failure) return 0;
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    std::string_view writtenName;
    pid_t pid = 0;
    if (!ParseTemporaryName(name, &writtenName, &pid)) continue;
    if (writtenName != kProbeName && !written(writtenName)) continue;
    // Only plain files and links: a folder of that name is nothing this program made.
    struct stat st;
    if (lstat(entry.path().c_str(), &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (pid == getpid() || !ProcessIsGone(pid)) continue;
    if (unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace lumo::capture
