// System paths on the host: "\" is the separator, and names match without case as they did on
// the platform the system was written for.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <string_view>

#include "platform/base/files.h"

namespace lumo::base {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` without case, or `name` itself.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return name;
  std::string match = name;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      match = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return match;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

bool IsDevicePath(const char* path) {
  return path != nullptr && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' &&
         IsSeparator(path[3]);
}

std::string HostPath(const char* systemPath) {
  if (systemPath == nullptr || IsDevicePath(systemPath)) return {};
  std::string path(systemPath);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  if (path.empty() || Exists(path)) return path;

  // Rebuild component by component, matching each missing one without case.
  std::string resolved;
  size_t start = 0;
  if (path[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(start, end - start);
    if (!component.empty()) {
      std::string candidate = resolved + component;
      if (!Exists(candidate)) {
        std::string folder = resolved;
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        candidate = resolved + MatchInFolder(folder, component);
      }
      resolved = candidate;
      if (end < path.size()) resolved += '/';
    }
    start = end + 1;
  }
  return resolved;
}

bool WildcardMatch(const char* pattern, const char* name) {
  if (pattern == nullptr || name == nullptr) return false;
  // Iterative match with backtracking to the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != '\0') {
    const unsigned char p = static_cast<unsigned char>(*pattern);
    const unsigned char n = static_cast<unsigned char>(*name);
    if (p == '*') {
      star = pattern++;
      resume = name;
    } else if (p == '?' || (p != '\0' && std::tolower(p) == std::tolower(n))) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

}  // namespace lumo::base
