/*
 * Keeps an in-memory copy of one registry file in step with the disk. Load compares the file's
 * stat data with the cached identity and rereads on a difference, while Update takes the lock,
 * rereads regardless, runs the caller's change on the cached hive and writes the result through a
 * temporary file. Both pass what ReadSnapshot returns to Adopt, which decides whether the cache is
 * kept, emptied or parsed again. A failed read or write clears valid_, so the next Load goes back
 * to the file.
 */
#include "platform/base/hive_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/base/faults.h"

namespace lumo::base {
namespace {

constexpr const char* kHiveFileName = "/HKCU.reg";

// Move-only owner of a descriptor, with -1 for none, so that every early return below closes what
// it opened. For the descriptor from TakeLock, closing is also what releases the lock.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and tells whether the close (the last chance for a write error) succeeded.
  bool Close() {
    int fd = fd_;
    // Forgotten before the close, so the destructor cannot close the same number again after it
    // was reused for another file.
    fd_ = -1;
    return fd < 0 || close(fd) == 0;
  }

 private:
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_;
};

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

HiveFileIdentity IdentityOf(const struct stat& st) {
  HiveFileIdentity identity;
  identity.exists = true;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  // Both times count: a program can set the modification time back, but doing so moves the change
  // time.
  identity.modified = st.st_mtim;
  identity.changed = st.st_ctim;
  return identity;
}

// The identity of the file now; nullopt when that cannot be told.
std::optional<HiveFileIdentity> CurrentIdentity(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return IdentityOf(st);
  // Absence is a known state, not a failure: this equals the identity that Clear stores, so Load
  // does not reread while the file stays missing.
  if (errno == ENOENT || errno == ENOTDIR) return HiveFileIdentity{};
  return std::nullopt;
}

// Relies on the slash HivePath puts before the file name: "/home/u/.config/lumo/HKCU.reg" gives
// "/home/u/.config/lumo".
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

std::string HivePath() {
  std::string home = RegistryHome();
  return home.empty() ? home : home + kHiveFileName;
}

// Held while the hive file is read, changed and replaced.
std::optional<UniqueFd> TakeLock(const std::string& hivePath) {
  // A file of its own, because the hive is replaced by rename: a lock on the hive would stay with
  // the old inode while the next writer locked the new one.
  UniqueFd fd(open((hivePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.valid()) return std::nullopt;
  while (flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return std::nullopt;
  }
  return fd;
}

bool WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take only part of the text, so each round continues after the bytes already
    // accepted.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Temporary file beside the hive, flushed to disk, then renamed over it: readers see the old
// file or the new one, never a part.
std::optional<HiveFileIdentity> ReplaceAtomically(const std::string& path,
                                                  const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  // mkostemp fills in the X's in place, so `temporary` holds the real name afterwards. It must lie
  // in the hive's folder, as rename cannot cross file systems.
  UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat old;
  // The order matters: the rename comes last, once mode, contents, flush and close have all
  // succeeded. Without an old file the mode stays the private one mkostemp gives.
  bool ok = (stat(path.c_str(), &old) != 0 || fchmod(fd.get(), old.st_mode & 07777) == 0) &&
            WriteAll(fd.get(), text) && fsync(fd.get()) == 0 && fd.Close() &&
            rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temporary.c_str());
    return std::nullopt;
  }
  // The rename is a change to the folder, so the folder is flushed too. A failure here is ignored,
  // since the new file is already in place.
  UniqueFd folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) fsync(folder.get());
  // Taken after the rename, which can move the change time; an earlier identity would make the
  // next Load reread our own write.
  std::optional<HiveFileIdentity> identity = CurrentIdentity(path);
  if (!identity || !identity->exists) return std::nullopt;
  return identity;
}

// A name beside the hive that is not taken yet: HKCU.reg.corrupt-YYYYMMDD-HHMMSS[-n].
std::string AsidePath(const std::string& path) {
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp;
  std::string candidate = base;
  struct stat st;
  // If the plain name is taken the next tries are "-2", then "-3". lstat makes a dangling link
  // count as taken.
  for (int n = 2; lstat(candidate.c_str(), &st) == 0; ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

// A file made here, under a name nobody had; tests may make it fail.
int CreateNew(const std::string& path) {
  if (OpenFailureFor(path.c_str()) != 0) {
    errno = EACCES;
    return -1;
  }
  // O_EXCL makes this fail if someone took the name after AsidePath looked.
  return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

}  // namespace

bool HiveFileIdentity::operator==(const HiveFileIdentity& other) const {
  if (exists != other.exists) return false;
  return !exists || (device == other.device && inode == other.inode && size == other.size &&
                     SameTime(modified, other.modified) && SameTime(changed, other.changed));
}

std::string RegistryHome() {
  const char* home = std::getenv("LUMO_HOME");
  if (home != nullptr && *home != '\0') return home;
  // A relative XDG_CONFIG_HOME is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config == '/') return std::string(config) + "/lumo";
  const char* user = std::getenv("HOME");
  // Outlives the branch below because getpwuid_r stores the entry's strings in it, and `user` may
  // point there until the return.
  std::vector<char> buffer(4096);
  struct passwd entry;
  struct passwd* found = nullptr;
  if ((user == nullptr || *user == '\0') &&
      getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    user = found->pw_dir;
  }
  if (user == nullptr || *user == '\0') return {};
  return std::string(user) + "/.config/lumo";
}

// What one read of the file found. Absent and unreadable are kept apart because Adopt turns the
// first into an empty hive and the second into an error.
struct HiveFile::Snapshot {
  enum class State { kAbsent, kPresent, kUnreadable } state = State::kAbsent;
  std::string content;
  HiveFileIdentity identity;
  mode_t mode = 0;
};

void HiveFile::Follow(const std::string& path) {
  if (path != path_) {
    path_ = path;
    // The old contents stay but no longer count, so Adopt parses the new file even if its text is
    // the same.
    valid_ = false;
  }
}

void HiveFile::Clear() {
  hive_ = Hive();
  content_.clear();
  identity_ = HiveFileIdentity{};
  mode_ = 0;
  unparsed_ = false;
  valid_ = true;
}

// Hands out a pointer to the cached hive itself, which a later Load or Update may alter. Without a
// home it succeeds with an empty hive; on failure `*hive` is not set.
LONG HiveFile::Load(const Hive** hive) {
  Follow(HivePath());
  if (path_.empty()) {
    Clear();
  } else {
    std::optional<HiveFileIdentity> now = CurrentIdentity(path_);
    if (!valid_ || !now || !(*now == identity_)) {
      LONG result = Adopt(ReadSnapshot(path_));
      if (result != ERROR_SUCCESS) return result;
    }
  }
  *hive = &hive_;
  return ERROR_SUCCESS;
}

LONG HiveFile::Update(const Change& change) {
  Follow(HivePath());
  if (path_.empty()) return ERROR_CANTWRITE;
  std::error_code error;
  // Must come before the lock, whose file lives in this folder.
  std::filesystem::create_directories(FolderOf(path_), error);
  if (error) return ERROR_CANTWRITE;
  std::optional<UniqueFd> lock = TakeLock(path_);
  if (!lock) return ERROR_CANTWRITE;

  // Trust no cached state under the lock: another writer may have replaced the file within the
  // resolution of its time stamps.
  LONG result = Adopt(ReadSnapshot(path_));
  if (result != ERROR_SUCCESS) return result;

  // Whenever the change does not reach the file, the cache is ahead of it: reload next time.
  try {
    bool changed = false;
    result = change(hive_, changed);
    // Nothing is written when nothing changed, so a file with unparsed lines keeps them.
    if (result != ERROR_SUCCESS || !changed) return result;
    // Has to precede the replacement: the new text is made from hive_, which lacks the unparsed
    // lines.
    if (unparsed_ && !KeepAside()) {
      valid_ = false;
      return ERROR_BADDB;
    }
    std::string text = WriteHive(hive_);
    std::optional<HiveFileIdentity> written = ReplaceAtomically(path_, text);
    if (!written) {
      valid_ = false;
      return ERROR_CANTWRITE;
    }
    content_ = std::move(text);
    // Our own write becomes the cached state, so the next Load need not parse it again.
    identity_ = *written;
    unparsed_ = false;
    return ERROR_SUCCESS;
  } catch (...) {
    // The exception may have left hive_ edited but unsaved.
    valid_ = false;
    throw;
  }
}

LONG HiveFile::Adopt(Snapshot snapshot) {
  switch (snapshot.state) {
    case Snapshot::State::kUnreadable:
      valid_ = false;
      return ERROR_CANTREAD;
    case Snapshot::State::kAbsent:
      Clear();
      return ERROR_SUCCESS;
    case Snapshot::State::kPresent:
      break;
  }
  // Worked out before unparsed_ is overwritten, so the same bad text is reported once even when a
  // failed write forces it to be parsed again.
  const bool reported = unparsed_ && snapshot.content == content_;
  // Same bytes under a new identity, as after a touch: only the stat data is refreshed, and hive_
  // and unparsed_ still hold.
  if (valid_ && snapshot.content == content_) {
    identity_ = snapshot.identity;
    mode_ = snapshot.mode;
    return ERROR_SUCCESS;
  }
  HiveParseResult parsed = ParseHive(snapshot.content);
  unparsed_ = !parsed.hive || parsed.badLines > 0;
  if (unparsed_ && !reported) {
    std::fprintf(stderr,
                 parsed.hive ? "lumo: the registry file %s has lines that do not parse (%s); "
                               "reading the rest\n"
                             : "lumo: the registry file %s does not parse (%s); reading it as "
                               "empty\n",
                 path_.c_str(), parsed.error.c_str());
  }
  hive_ = parsed.hive ? std::move(*parsed.hive) : Hive();
  content_ = std::move(snapshot.content);
  identity_ = snapshot.identity;
  mode_ = snapshot.mode;
  valid_ = true;
  return ERROR_SUCCESS;
}

// A copy of the file as it is, with the file's own mode, beside it under a name not taken yet.
bool HiveFile::KeepAside() {
  const std::string aside = AsidePath(path_);
  UniqueFd fd(CreateNew(aside));
  bool kept = fd.valid();
  // Writes content_, the raw bytes Update has just read under the lock, rather than hive_, so the
  // unparsed lines are in the copy.
  if (kept && !(fchmod(fd.get(), mode_ & 07777) == 0 && WriteAll(fd.get(), content_) &&
                fsync(fd.get()) == 0 && fd.Close())) {
    // unlink may overwrite errno, which the message below reports.
    const int error = errno;
    unlink(aside.c_str());  // made here, and incomplete
    errno = error;
    kept = false;
  }
  if (!kept) {
    std::fprintf(stderr,
                 "lumo: the registry file %s has lines that do not parse and cannot be kept "
                 "aside as %s (%s); not writing it\n",
                 path_.c_str(), aside.c_str(), std::strerror(errno));
    return false;
  }
  std::fprintf(stderr,
               "lumo: kept the registry file %s as %s; writing it anew without the lines that "
               "do not parse\n",
               path_.c_str(), aside.c_str());
  return true;
}

HiveFile::Snapshot HiveFile::ReadSnapshot(const std::string& path) {
  HiveFile::Snapshot snapshot;
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    bool absent = errno == ENOENT || errno == ENOTDIR;
    snapshot.state =
        absent ? HiveFile::Snapshot::State::kAbsent : HiveFile::Snapshot::State::kUnreadable;
    return snapshot;
  }
  // Assumed until the end of the file is reached, so the early returns below report a failure and
  // not a partial hive.
  snapshot.state = HiveFile::Snapshot::State::kUnreadable;
  struct stat st;
  // Asked of the open descriptor, so identity and mode belong to the bytes read even if the path
  // is replaced meanwhile.
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return snapshot;
  char buffer[16384];
  while (true) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return snapshot;
    if (n == 0) break;
    snapshot.content.append(buffer, static_cast<size_t>(n));
  }
  snapshot.state = HiveFile::Snapshot::State::kPresent;
  snapshot.identity = IdentityOf(st);
  snapshot.mode = st.st_mode;
  return snapshot;
}

}  // namespace lumo::base
