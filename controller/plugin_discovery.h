// Transport plug-ins are the libraries in the folder "LUMOPLUG" beside this library's own file
// that answer GetInfoTransDLL with a name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumo::controller {

struct PlugInEntry {
  std::string Path;  // full file path
  std::string Name;  // display name the plug-in reports
};

constexpr size_t kMaxPlugIns = 32;

// In the order the file system lists them; each plug-in hears `languageFlag` first so it
// answers in the same language.
std::vector<PlugInEntry> DiscoverPlugIns(int32_t languageFlag);

}  // namespace lumo::controller
