/*
 * Finds this library's own file and splits off its folder, so that companion files can be looked
 * for beside it.
 */
#include "controller/own_module_path.h"

#include "platform/base/module_info.h"
#include "platform/base/modules.h"

namespace lumo::controller {

std::string OwnModulePath() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(LumoThisModule(), path, sizeof(path));
  // A truncated path reports the full buffer size as its length, so it comes back empty, just as a
  // failed call does.
  return length < sizeof(path) ? std::string(path, length) : std::string();
}

std::string FolderOf(const std::string& path) {
  const size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace lumo::controller
