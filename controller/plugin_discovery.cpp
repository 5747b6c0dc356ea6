/*
 * Lists the transport plug-ins by loading each candidate library in turn, telling it the language,
 * asking its name and unloading it again. A file that fails a step is skipped without ending the
 * search. Path and name are copied into the entry, so nothing in the result depends on a library
 * that is still loaded.
 */
#include "controller/plugin_discovery.h"

#include "controller/loaded_library.h"
#include "controller/own_module_path.h"
#include "controller/transport_entry_points.h"
#include "platform/base/files.h"

namespace lumo::controller {
namespace {

constexpr size_t kNameSize = 64;

// Owns the search handle. The constructor already fetches the first match, so Next is called only
// after that one has been handled, and only when found() is true.
class FileSearch {
 public:
  FileSearch(const std::string& pattern, WIN32_FIND_DATAA& found)
      : handle_(FindFirstFileA(pattern.c_str(), &found)) {}
  FileSearch(const FileSearch&) = delete;
  FileSearch& operator=(const FileSearch&) = delete;
  ~FileSearch() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  bool found() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Next(WIN32_FIND_DATAA& found) { return FindNextFileA(handle_, &found) != FALSE; }

 private:
  HANDLE handle_;
};

}  // namespace

std::vector<PlugInEntry> DiscoverPlugIns(int32_t languageFlag) {
  std::vector<PlugInEntry> entries;
  const std::string self = OwnModulePath();
  if (self.empty()) return entries;
  const std::string folder = FolderOf(self) + "LUMOPLUG\\";

  WIN32_FIND_DATAA found{};
  FileSearch search(folder + "*.DLL", found);
  if (!search.found()) return entries;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    const std::string path = folder + found.cFileName;
    if (path.size() >= MAX_PATH) continue;
    LoadedLibrary library(path.c_str());
    if (!library) continue;
    // A fresh copy for each library, so one that writes through the pointer cannot change what the
    // next one hears.
    int32_t flag = languageFlag;
    if (auto inform =
            library.Find<TransDllSystemInformationFunction>("TransDLLSystemInformation")) {
      inform(kRequestLanguageFlag, &flag);
    }
    auto getInfo = library.Find<GetInfoTransDllFunction>("GetInfoTransDLL");
    if (getInfo == nullptr) continue;
    char name[kNameSize] = {};
    if (getInfo(name) == 0) continue;
    name[kNameSize - 1] = '\0';
    entries.push_back({path, name});
  } while (entries.size() < kMaxPlugIns && search.Next(found));
  return entries;
}

}  // namespace lumo::controller
