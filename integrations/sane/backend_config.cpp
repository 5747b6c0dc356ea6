/*
 * Finds lumo.conf in a list of folders and turns its lines into warm-up limits. ConfigFolders sets
 * the search order from SANE_CONFIG_DIR or the defaults; ReadBackendConfig takes the first file
 * that opens and merges in no later one. Accepted values go straight into a config that starts
 * with its defaults, so a rejected line changes nothing and the last accepted line for a keyword
 * wins.
 */
#include "integrations/sane/backend_config.h"

#include <dlfcn.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "integrations/sane/debug_log.h"

namespace lumo::sane {

namespace {

constexpr const char* kFileName = "lumo.conf";
constexpr const char* kSystemFolder = "/etc/sane.d";

// The installed backend is P/lib/sane/libsane-lumo.so.1 with its configuration in
// P/etc/sane.d; the build tree keeps the same layout.
std::string PrefixFolder() {
  Dl_info where{};
  // Looking up this function's own address gives the path of the binary it was linked into,
  // wherever that is installed.
  if (dladdr(reinterpret_cast<void*>(&PrefixFolder), &where) == 0 || where.dli_fname == nullptr) {
    return {};
  }
  std::error_code error;
  const std::filesystem::path library = std::filesystem::canonical(where.dli_fname, error);
  if (error) return {};
  // Three steps up: from P/lib/sane/libsane-lumo.so.1 to P/lib/sane, P/lib and P.
  return (library.parent_path().parent_path().parent_path() / "etc" / "sane.d").string();
}

std::vector<std::string> DefaultFolders() {
  std::vector<std::string> folders;
  // A library under /lib/sane yields /etc/sane.d itself, which is then listed only once.
  if (std::string prefix = PrefixFolder(); !prefix.empty() && prefix != kSystemFolder) {
    folders.push_back(std::move(prefix));
  }
  folders.emplace_back(kSystemFolder);
  return folders;
}

bool ParseCount(const std::string& text, int minimum, int* value) {
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The whole word must be a number: "500ms" stops early and is refused, as are overflow and
  // values below the minimum.
  if (error != std::errc() || end != text.data() + text.size() || parsed < minimum) return false;
  *value = parsed;
  return true;
}

bool ApplyLine(const std::string& keyword, const std::string& value, BackendConfig* config) {
  if (keyword == "warm-up-time") {
    int milliseconds = 0;
    if (!ParseCount(value, 0, &milliseconds)) return false;
    config->warmUp.timeout = std::chrono::milliseconds(milliseconds);
    return true;
  }
  if (keyword == "warm-up-frames") return ParseCount(value, 0, &config->warmUp.maxFrames);
  return false;
}

}  // namespace

std::vector<std::string> ConfigFolders() {
  const char* variable = std::getenv("SANE_CONFIG_DIR");
  if (variable == nullptr || *variable == '\0') return DefaultFolders();
  std::vector<std::string> folders;
  std::stringstream list(variable);
  for (std::string folder; std::getline(list, folder, ':');) {
    if (!folder.empty()) folders.push_back(folder);
  }
  // getline yields no empty last field, so the trailing colon is looked for separately: "/a:"
  // gives /a, then the defaults.
  if (std::string(variable).back() == ':') {
    for (std::string& folder : DefaultFolders()) folders.push_back(std::move(folder));
  }
  return folders;
}

BackendConfig ReadBackendConfig(const std::vector<std::string>& folders) {
  BackendConfig config;
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + kFileName;
    std::ifstream file(path);
    if (!file) continue;
    DebugLog(kDebugCalls, "reading %s", path.c_str());
    int number = 0;
    for (std::string line; std::getline(file, line);) {
      ++number;
      line = line.substr(0, line.find('#'));
      std::istringstream words(line);
      std::string keyword, value, rest;
      if (!(words >> keyword)) continue;
      if (!(words >> value) || (words >> rest) || !ApplyLine(keyword, value, &config)) {
        DebugLog(kDebugErrors, "%s:%d: skipped \"%s\"", path.c_str(), number, line.c_str());
      }
    }
    break;
  }
  return config;
}

}  // namespace lumo::sane
