// Files, folders and device paths. A "\" in a path is the host separator; a path that does not
// exist as written is matched without case, component by component. "\\.\NAME\rest" is a device
// path, handed to the device layer (see device_paths.h).
#pragma once

#include <string>

#include "platform/base/modules.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// Returns INVALID_HANDLE_VALUE on failure (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_FILE_EXISTS, ERROR_ACCESS_DENIED, or the device's own status).
LUMO_BASE_API HANDLE CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode, void* security,
                                 DWORD disposition, DWORD flags, HANDLE templateFile);
LUMO_BASE_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                            void* overlapped);
LUMO_BASE_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                             void* overlapped);
LUMO_BASE_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
LUMO_BASE_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
LUMO_BASE_API BOOL FlushFileBuffers(HANDLE file);
LUMO_BASE_API BOOL DeleteFileA(LPCSTR fileName);
LUMO_BASE_API DWORD GetFileAttributesA(LPCSTR fileName);

// Wildcards * and ? match without case. Returns INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND
// when nothing matches.
LUMO_BASE_API HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found);
LUMO_BASE_API BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* found);
LUMO_BASE_API BOOL FindClose(HANDLE find);

// The folder for temporary files, with a trailing separator; the length without terminator.
LUMO_BASE_API DWORD GetTempPathA(DWORD size, LPSTR buffer);

namespace lumo::base {
// "\\.\NAME\rest" (either separator): a name of the device layer, never a file on disk.
__attribute__((visibility("default"))) bool IsDevicePath(const char* path);
// The host path a system path names: separators converted, and each component that does not
// exist as written matched without case against its folder. Empty for a device path.
__attribute__((visibility("default"))) std::string HostPath(const char* systemPath);
// Matches `name` against a pattern with * and ?, without regard to case.
__attribute__((visibility("default"))) bool WildcardMatch(const char* pattern, const char* name);
}  // namespace lumo::base
