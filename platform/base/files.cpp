// Host files behind file handles, folder searches, and device paths handed to the device layer.
#include "platform/base/files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/device_paths.h"
#include "platform/base/faults.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"

namespace lumo::base {
namespace {

// Several causes share one code, and whatever is not listed becomes ERROR_GEN_FAILURE. ENOENT is
// taken to mean the file here; callers that must tell a missing folder apart go through OpenError.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
      return ERROR_INVALID_NAME;
    case ENOSPC:
      return ERROR_WRITE_FAULT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// ERROR_PATH_NOT_FOUND when the folder itself is missing, as callers tell the two apart.
DWORD OpenError(int error, const std::string& path) {
  // The error is passed in by value because the stat below may overwrite errno. For /a/b/c.txt the
  // folder /a/b is checked; a name without a slash, or directly under the root, has a folder that
  // needs no check.
  if (error != ENOENT) return ErrorFromErrno(error);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  return stat(path.substr(0, slash).c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND
                                                       : ERROR_PATH_NOT_FOUND;
}

// Owns the descriptor and closes it when the last shared_ptr goes, so a call that has already
// looked the file up can finish on an open descriptor.
class HostFile final : public HandleObject {
 public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override { close(fd_); }
  int fd() const { return fd_; }

  // Repeats short reads until the count is met or the file ends. The end of the file is a success
  // with fewer bytes: asking for 100 with 30 left gives TRUE and 30, and the next call TRUE and 0.
  BOOL Read(void* buffer, DWORD toRead, DWORD* read) override {
    DWORD total = 0;
    while (total < toRead) {
      const ssize_t got = ::read(fd_, static_cast<char*>(buffer) + total, toRead - total);
      // A signal arrived before any byte was read; nothing is lost by trying again.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        // Bytes read before the failure are already in the buffer, so their count is still
        // reported.
        if (read != nullptr) *read = total;
        SetLastError(ErrorFromErrno(errno));
        return FALSE;
      }
      if (got == 0) break;
      total += static_cast<DWORD>(got);
    }
    if (read != nullptr) *read = total;
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override {
    DWORD total = 0;
    while (total < toWrite) {
      const ssize_t put = ::write(fd_, static_cast<const char*>(buffer) + total, toWrite - total);
      if (put < 0 && errno == EINTR) continue;
      // A write that stores nothing counts as a failure, or the loop would never end. errno is
      // meaningful only for a negative result, hence the two error codes below.
      if (put <= 0) {
        if (written != nullptr) *written = total;
        SetLastError(put < 0 ? ErrorFromErrno(errno) : ERROR_WRITE_FAULT);
        return FALSE;
      }
      total += static_cast<DWORD>(put);
    }
    if (written != nullptr) *written = total;
    return TRUE;
  }

 private:
  int fd_;
};

// A snapshot of the matching names, taken when the search starts, with the index of the next one
// to report. Files created later do not appear, and files deleted later are skipped by FillNext.
class FolderSearch final : public HandleObject {
 public:
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

std::atomic<DeviceOpener> g_deviceOpener{nullptr};

HANDLE OpenDevice(const char* path, DWORD access) {
  // LoadDeviceLayer goes first, because the opener may be installed only while the library loads.
  DeviceOpener opener = LoadDeviceLayer() ? g_deviceOpener.load() : nullptr;
  if (opener == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Set beforehand, so an opener that returns null without giving an error still yields a defined
  // one.
  DWORD error = ERROR_FILE_NOT_FOUND;
  std::shared_ptr<HandleObject> device = opener(path + 4, access, &error);
  if (device == nullptr) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  return AddHandle(std::move(device));
}

// FILETIME counts 100 ns from 1601.
FILETIME FileTimeFrom(const timespec& time) {
  constexpr uint64_t kEpochDifference = 11644473600ULL;
  // Unsigned arithmetic also serves times before 1970: -1 second becomes the largest 64-bit value,
  // and adding the difference wraps round to one second less than it. 1970-01-01 00:00 itself
  // gives 116444736000000000 ticks.
  const uint64_t ticks = (static_cast<uint64_t>(time.tv_sec) + kEpochDifference) * 10000000ULL +
                         static_cast<uint64_t>(time.tv_nsec) / 100;
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

DWORD AttributesOf(const std::string& path, const struct stat& st) {
  DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : 0;
  // Read-only reflects whether this process may write the path, not a flag stored with the file,
  // so the same file can look different to another user.
  if (access(path.c_str(), W_OK) != 0) attributes |= FILE_ATTRIBUTE_READONLY;
  // The normal attribute stands only alone, when no other applies.
  return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Fills the next entry that still exists; false when the search is exhausted.
bool FillNext(FolderSearch& search, WIN32_FIND_DATAA* found) {
  while (search.next < search.names.size()) {
    // The index moves on before the check, so a vanished entry is passed over once and not met
    // again.
    const std::string& name = search.names[search.next++];
    const std::string path = search.folder + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) continue;
    // Clearing the record also supplies the terminator of the name: strncpy copies at most
    // MAX_PATH - 1 characters and adds none when the name is that long or longer.
    std::memset(found, 0, sizeof *found);
    found->dwFileAttributes = AttributesOf(path, st);
    found->ftCreationTime = FileTimeFrom(st.st_ctim);
    found->ftLastAccessTime = FileTimeFrom(st.st_atim);
    found->ftLastWriteTime = FileTimeFrom(st.st_mtim);
    found->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
    found->nFileSizeLow = static_cast<DWORD>(st.st_size);
    std::strncpy(found->cFileName, name.c_str(), MAX_PATH - 1);
    return true;
  }
  return false;
}

}  // namespace

void SetDeviceOpener(DeviceOpener opener) { g_deviceOpener.store(opener); }

// The device layer installs its opener when it is loaded; load it on first use.
bool LoadDeviceLayer() {
  // The load is tried once per process, even if it fails. Threads that arrive meanwhile wait in
  // call_once until it is over, then read the opener again below.
  static std::once_flag loadKernel;
  if (g_deviceOpener.load() == nullptr) {
    std::call_once(loadKernel, [] {
      const std::string path = std::string(PlatformLibraryFolder()) + "/liblumo-kernel.so";
      dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);  // stays loaded for the process
    });
  }
  return g_deviceOpener.load() != nullptr;
}

}  // namespace lumo::base

using namespace lumo::base;

HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD /*shareMode*/, void* /*security*/,
                   DWORD disposition, DWORD /*flags*/, HANDLE /*templateFile*/) {
  if (fileName == nullptr || *fileName == '\0') {
    SetLastError(fileName == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Tested on the name exactly as given, before it is translated and before device paths branch
  // off, so an injected failure can hit a device as well as a file.
  if (const DWORD injected = OpenFailureFor(fileName)) {
    SetLastError(injected);
    return INVALID_HANDLE_VALUE;
  }
  if (IsDevicePath(fileName)) return OpenDevice(fileName, access);

  int flags = O_CLOEXEC;
  const bool reading = (access & GENERIC_READ) != 0;
  const bool writing = (access & GENERIC_WRITE) != 0;
  // Access that asks for neither reading nor writing still needs a mode for open, and gets
  // read-only.
  flags |= writing ? (reading ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (disposition) {
    case CREATE_NEW:
      // O_EXCL makes the check and the creation one step, so of two callers creating the same file
      // just one succeeds.
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      // Emptying a file is a change to it, so it is refused without write access.
      if (!writing) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  const std::string path = HostPath(fileName);
  struct stat before;
  // Must be asked before open, which may create the file; afterwards old and new could not be told
  // apart. The directory check is needed because open accepts a directory for reading.
  const bool existed = stat(path.c_str(), &before) == 0;
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const int fd = open(path.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(OpenError(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = AddHandle(std::make_shared<HostFile>(fd));
  const bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  // The last error is set on success too. CREATE_ALWAYS and OPEN_ALWAYS callers learn from it
  // whether the file was there before; for the others it clears an older error.
  SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, void* /*overlapped*/) {
  // Cleared first, so the failures found before the object is reached report 0 bytes.
  if (read != nullptr) *read = 0;
  std::shared_ptr<HandleObject> object = LookupHandle(file);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A null buffer is accepted only with a count of 0. Beyond this point the object's own Read
  // decides, so files and devices share this entry.
  if (buffer == nullptr && toRead != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return object->Read(buffer, toRead, read);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, void* /*overlapped*/) {
  if (written != nullptr) *written = 0;
  std::shared_ptr<HandleObject> object = LookupHandle(file);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (buffer == nullptr && toWrite != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return object->Write(buffer, toWrite, written);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  auto host = LookupHandleAs<HostFile>(file);
  if (host == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  const int whence = method == FILE_BEGIN     ? SEEK_SET
                     : method == FILE_CURRENT ? SEEK_CUR
                     : method == FILE_END     ? SEEK_END
                                              : -1;
  if (whence < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // With a high half, the two parts form one signed 64-bit distance and the low part must not be
  // sign-extended: high 1 and low 0 move by 4294967296, high -1 and low -10 by -10. Without it,
  // `distance` is itself signed, so -10 moves back by ten.
  const int64_t offset =
      distanceHigh != nullptr
          ? static_cast<int64_t>(
                (static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                static_cast<uint32_t>(distance))
          : distance;
  // A position before the start of the file fails here; one past the end is allowed and does not
  // lengthen the file until something is written there.
  const off_t position = lseek(host->fd(), offset, whence);
  if (position < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr)
    *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  // The low half of a valid position can equal INVALID_SET_FILE_POINTER. A caller tells the two
  // apart by the last error, so it must be cleared on success.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto host = LookupHandleAs<HostFile>(file);
  struct stat st;
  if (host == nullptr || fstat(host->fd(), &st) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  // A file of 5368709120 bytes gives high 1 and low 1073741824. A caller that passes no `sizeHigh`
  // gets the low half alone.
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(st.st_size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(st.st_size);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto host = LookupHandleAs<HostFile>(file);
  if (host == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (fsync(host->fd()) == 0) return TRUE;
  SetLastError(ErrorFromErrno(errno));
  return FALSE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string path = HostPath(fileName);
  struct stat st;
  // stat follows links, so a link to a folder is refused like the folder itself.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // This removes the name only; a handle already open on the file goes on working until it is
  // closed.
  if (unlink(path.c_str()) != 0) {
    SetLastError(OpenError(errno, path));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0xFFFFFFFF;
  }
  const std::string path = HostPath(fileName);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    // The same distinction as for opening: a missing file and a missing folder give different
    // errors.
    SetLastError(OpenError(errno, path));
    return 0xFFFFFFFF;
  }
  return AttributesOf(path, st);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found) {
  if (pattern == nullptr || found == nullptr || *pattern == '\0') {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (IsDevicePath(pattern)) {  // the device layer's names are not listed
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string text(pattern);
  // Both separators are accepted. For data\*.wav the folder is data and the mask *.wav; without a
  // separator the current folder is searched.
  std::replace(text.begin(), text.end(), '\\', '/');
  const size_t slash = text.rfind('/');
  std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : HostPath(text.substr(0, slash).c_str());
  // Taken literally the mask would demand a dot and miss names without an extension.
  if (mask == "*.*") mask = "*";  // the platform's "every file"

  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    // Here ENOENT concerns the folder, so it becomes ERROR_PATH_NOT_FOUND and not the missing-file
    // code that ErrorFromErrno would give.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FolderSearch>();
  search->folder = folder;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    if (WildcardMatch(mask.c_str(), entry->d_name)) search->names.emplace_back(entry->d_name);
  }
  closedir(dir);
  // readdir promises no order; sorting without case makes the results repeatable.
  std::sort(search->names.begin(), search->names.end(),
            [](const std::string& a, const std::string& b) {
              return strcasecmp(a.c_str(), b.c_str()) < 0;
            });
  // The first entry is filled before a handle exists, so a search without a match has nothing to
  // close.
  if (!FillNext(*search, found)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return AddHandle(std::move(search));
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* found) {
  auto search = LookupHandleAs<FolderSearch>(find);
  if (search == nullptr || found == nullptr) {
    SetLastError(search == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!FillNext(*search, found)) {
    // A code of its own, so that a loop over FindNextFileA can tell the normal end from a failure.
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // The typed lookup keeps this call from closing a handle that is not a folder search.
  if (LookupHandleAs<FolderSearch>(find) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(find);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps path.back() below from meeting an empty
  // string.
  std::string path = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (path.back() != '/') path += '/';
  // The two results count differently: the size needed includes the terminator, the length stored
  // does not. For /tmp/ a buffer of 5 is too small and gives 6, while a buffer of 6 is filled and
  // gives 5.
  if (buffer == nullptr || size <= path.size()) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
