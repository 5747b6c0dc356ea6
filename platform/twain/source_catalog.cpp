/*
 * Lists candidate libraries by file name alone and, as a separate step, loads one to ask who it
 * is. A listed file may therefore still turn out to be no data source, which shows only when
 * QuerySourceIdentity returns false.
 */
#include "platform/twain/source_catalog.h"

#include <algorithm>

#include "platform/base/files.h"
#include "platform/base/modules.h"
#include "platform/twain/twain_codes.h"

namespace lumo::twain {

bool QuerySourceIdentity(const std::string& path, TW_IDENTITY* application, TW_IDENTITY* identity) {
  HMODULE module = LoadLibraryA(path.c_str());
  if (module == nullptr) return false;
  auto entry = reinterpret_cast<DSENTRYPROC>(GetProcAddress(module, "DS_Entry"));
  bool answered = false;
  if (entry != nullptr) {
    *identity = {};
    answered = entry(application, DG_CONTROL, DAT_IDENTITY, MSG_GET, identity) == TWRC_SUCCESS;
    // The manager assigns Ids when it opens a source, so whatever the source wrote here is
    // dropped.
    identity->Id = 0;
  }
  // The answer already sits in the caller's struct, so the library is no longer needed.
  FreeLibrary(module);
  return answered;
}

std::string InstalledSourceFolder() {
  return std::string(lumo::base::PlatformLibraryFolder()) + "/twain_32";
}

std::vector<std::string> ListInstalledSourceFiles() {
  const std::string folder = InstalledSourceFolder();
  std::vector<std::string> files;
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "/*.ds").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        files.push_back(folder + "/" + found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace lumo::twain
