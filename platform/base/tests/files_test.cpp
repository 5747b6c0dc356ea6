/*
 * Exercises the file calls against real files in temporary folders: wildcard search, opening,
 * reading, writing, deleting, and the error code each failure leaves. Paths mix both separators
 * and differ in case from the names on disk, since the calls must resolve them to the host's
 * files. Device paths take another route: CreateFileA passes them to an opener that the test
 * installs, and the returned object then serves ReadFile and WriteFile. Injected open failures and
 * the device opener are process-wide, so the tests that set them also clear them at their end.
 */
#include "platform/base/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/base/device_paths.h"
#include "platform/base/faults.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using lumo::test::TempDir;

namespace {

// Returns the names in the order the search gives them, and an empty list when the search cannot
// start. It also checks that the search ends with ERROR_NO_MORE_FILES and not with some other
// failure.
std::vector<std::string> FindAll(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    names.emplace_back(found.cFileName);
  } while (FindNextFileA(find, &found));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(FindClose(find));
  return names;
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk when
// this returns.
void Touch(const fs::path& path, const std::string& content = "") {
  std::ofstream(path) << content;
}

TEST(Wildcards, MatchWithoutCase) {
  // "*.DLL" does not match "DLL" because the dot must be present, and "a*b*c" fails on "aXXbYY"
  // because the text must end in c. The last row has a byte above 0x7F, which is negative where
  // char is signed and must still count as one more character.
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.DLL", "busxfer.dll", true},
      {"*.dll", "BUSXFER.DLL", true},
      {"*.DLL", "BUSXFER.DLL.bak", false},
      {"*.DLL", "DLL", false},
      {"B?SX*.dll", "BUSXFER.DLL", true},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"", "x", false},
      {"x", "x\x83", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lumo::base::WildcardMatch(c.pattern, c.name), c.matches)
        << c.pattern << " vs " << c.name;
  }
}

TEST(Files, EnumeratesAFolderWithCaseInsensitiveWildcards) {
  TempDir folder;
  fs::create_directory(folder.path() / "LumoPlug");
  for (const char* name : {"BUSXFER.DLL", "other.dll", "readme.txt", "Two.Dll"}) {
    Touch(folder.path() / "LumoPlug" / name);
  }
  // The folder itself is named in another case and with the platform's separator.
  const std::vector<std::string> found = FindAll(folder.str() + "\\LUMOPLUG\\*.DLL");
  // The order is compared too, and it ignores case: plain byte order would put Two.Dll before
  // other.dll.
  EXPECT_EQ(found, (std::vector<std::string>{"BUSXFER.DLL", "other.dll", "Two.Dll"}));
  // Exactly the four files: the entries "." and ".." must not be listed.
  EXPECT_EQ(FindAll(folder.str() + "/LumoPlug/*.*").size(), 4u);
  SetLastError(0);
  EXPECT_TRUE(FindAll(folder.str() + "/LumoPlug/*.exe").empty());
  EXPECT_EQ(FindFirstFileA((folder.str() + "/none/*").c_str(), nullptr), INVALID_HANDLE_VALUE);
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA((folder.str() + "/none/*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(Files, CreatesWritesAndReadsBackThroughHandles) {
  TempDir folder;
  const std::string path = folder.str() + "\\capture.bin";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
  EXPECT_EQ(written, 10u);
  EXPECT_TRUE(CloseHandle(file));
  // No handle was opened in between, so the value cannot have been given out again and the second
  // close must fail.
  EXPECT_FALSE(CloseHandle(file));

  // CREATE_NEW refuses the file that the first open made.
  EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);

  // Opened again under another case of its name.
  file = CreateFileA((folder.str() + "/CAPTURE.BIN").c_str(), GENERIC_READ, FILE_SHARE_READ,
                     nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileSize(file, nullptr), 10u);
  // Four bytes back from the end of ten is offset 6, which leaves "6789" to read.
  EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
  // Zero-filled and larger than the four bytes read, so the text is terminated for the comparison
  // below.
  char buffer[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 4u);  // the end of the file ends the read, not an error
  EXPECT_STREQ(buffer, "6789");
  EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));  // opened for reading only
  CloseHandle(file);

  file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The open succeeded: here the last error only tells the caller that a file was already there,
  // now cut to zero length.
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);
  CloseHandle(file);
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, ReportsMissingFilesFoldersAndBadHandles) {
  TempDir folder;
  // A missing file in an existing folder and a missing folder give different errors. Opening a
  // folder as a file is denied, and a disposition outside the known ones is a bad parameter.
  struct Case {
    std::string path;
    DWORD disposition;
    DWORD error;
  } cases[] = {
      {folder.str() + "/absent.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
      {folder.str() + "/absent.txt", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND},
      {folder.str() + "/no/such/file.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {folder.str(), OPEN_EXISTING, ERROR_ACCESS_DENIED},
      {folder.str() + "/x", 99, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(CreateFileA(c.path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                          0, nullptr),
              INVALID_HANDLE_VALUE)
        << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // Starts at 7 so that the zero below shows that ReadFile resets the count even when it fails.
  DWORD read = 7;
  char byte;
  EXPECT_FALSE(ReadFile(nullptr, &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, &byte, 1, nullptr, nullptr));
}

TEST(Files, FailsOpensMatchingAnInjectedPattern) {
  TempDir folder;
  Touch(folder.path() / "stats.txt", "x");
  // The file exists, so only the injected pattern can make the open fail. The pattern is in
  // capitals to show that case is ignored here too.
  lumo::base::FailOpenMatching("*STATS.TXT", ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFileA((folder.str() + "/stats.txt").c_str(), GENERIC_READ, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  lumo::base::FailOpenMatching("");
  HANDLE file = CreateFileA((folder.str() + "/stats.txt").c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

// A device that echoes what was written, standing in for the device layer.
class EchoDevice : public lumo::base::HandleObject {
 public:
  BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override {
    // Each write replaces the one before.
    last_.assign(static_cast<const char*>(buffer), toWrite);
    *written = toWrite;
    return TRUE;
  }
  // Gives at most what was last written, from its start, and does not consume it: a second read
  // returns the same bytes.
  BOOL Read(void* buffer, DWORD toRead, DWORD* read) override {
    *read = std::min<DWORD>(toRead, static_cast<DWORD>(last_.size()));
    std::memcpy(buffer, last_.data(), *read);
    return TRUE;
  }

 private:
  std::string last_;
};

// Records what the opener was given, so the test can see how CreateFileA shortened the path.
std::string g_openedPath;

// Reports a failure by a null object and a code in `error`, which CreateFileA's caller then finds
// as the last error.
std::shared_ptr<lumo::base::HandleObject> OpenEcho(std::string_view path, DWORD, DWORD* error) {
  g_openedPath = std::string(path);
  if (path.substr(0, 4) != "ECHO") {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return std::make_shared<EchoDevice>();
}

TEST(Files, HandsDevicePathsToTheDeviceLayer) {
  lumo::base::SetDeviceOpener(&OpenEcho);
  HANDLE device = CreateFileA("\\\\.\\ECHO0\\Channel2", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  // The device prefix is removed and the rest arrives unchanged, backslash included.
  EXPECT_EQ(g_openedPath, "ECHO0\\Channel2");
  DWORD count = 0;
  EXPECT_TRUE(WriteFile(device, "abc", 3, &count, nullptr));
  // The fourth byte stays zero and terminates the three that are read.
  char buffer[4] = {};
  EXPECT_TRUE(ReadFile(device, buffer, 3, &count, nullptr));
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(GetFileSize(device, nullptr), INVALID_FILE_SIZE);  // not a host file
  CloseHandle(device);

  EXPECT_EQ(
      CreateFileA("\\\\.\\OTHER0\\Channel2", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
      INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  lumo::base::SetDeviceOpener(nullptr);
}

TEST(Files, DevicePathsNeverReachTheDisk) {
  TempDir folder;
  Touch(folder.path() / "kept.txt", "x");
  // Read as a host path, this device path would name the file above.
  std::string device = "\\\\.\\" + folder.str().substr(1) + "\\kept.txt";
  // A folder "/tmp/a" thus becomes "\\.\tmp\a\kept.txt", written with backslashes throughout like
  // a genuine device path.
  std::replace(device.begin(), device.end(), '/', '\\');
  EXPECT_EQ(lumo::base::HostPath(device.c_str()), "");
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesA(device.c_str()), 0xFFFFFFFFu);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(DeleteFileA(device.c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  WIN32_FIND_DATAA found;
  EXPECT_EQ(FindFirstFileA(device.c_str(), &found), INVALID_HANDLE_VALUE);
  EXPECT_EQ(FindFirstFileA("\\\\.\\*", &found), INVALID_HANDLE_VALUE);
  // The file must survive the DeleteFileA call above, which shows that the path was not turned
  // into a host one.
  EXPECT_TRUE(fs::exists(folder.path() / "kept.txt"));
}

TEST(Files, GivesTheTemporaryFolderWithItsSeparator) {
  TempDir folder;
  lumo::test::ScopedEnv tmp("TMPDIR", folder.str().c_str());
  char buffer[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  EXPECT_EQ(std::string(buffer, length), folder.str() + "/");
  // On success the length leaves out the terminator, but the size needed counts it, hence the one
  // more.
  EXPECT_EQ(GetTempPathA(3, buffer), length + 1);  // too small: the size needed
}

}  // namespace
