/*
 * Picks the module that the data source's texts, dialogs, icons and sounds are loaded from. The
 * constructor starts with the data source itself and moves to a language library only after that
 * library has loaded and passed CarriesResources. A failure at any step leaves the data source in
 * use.
 */
#include "twain/language_resources.h"

#include <strings.h>

#include <cstdio>

#include "platform/base/locale.h"
#include "platform/base/resources.h"

namespace lumo::twain {

namespace {

constexpr char kJapaneseLibrary[] = "lumo32jp.dll";
constexpr DWORD kPathChars = 1024;

std::string FolderOf(HMODULE module) {
  char path[kPathChars] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  // A length that fills the buffer means the path was cut short. The empty folder returned then
  // makes the constructor stay with its own module.
  if (length == 0 || length >= sizeof path) return {};
  std::string folder(path, length);
  const size_t slash = folder.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

LPCSTR ResourceName(const char* name, uint32_t id) {
  return name != nullptr ? name : MAKEINTRESOURCEA(static_cast<WORD>(id));
}

}  // namespace

std::string LanguageLibraryName(const char* abbreviatedLanguage) {
  if (abbreviatedLanguage == nullptr || abbreviatedLanguage[0] == '\0') return {};
  char name[32];
  // At most 6 + 2 + 4 = 12 characters, so the name always fits the buffer.
  std::snprintf(name, sizeof name, "lumo32%.2s.dll", abbreviatedLanguage);
  return name;
}

bool CarriesResources(HMODULE candidate, const LumoResourceTable& required) {
  for (uint32_t i = 0; i < required.string_count; ++i) {
    // Only presence matters: room for one character and the terminator is enough for a count above
    // 0.
    char text[2];
    if (LoadStringA(candidate, required.strings[i].id, text, sizeof text) == 0) return false;
  }
  for (uint32_t i = 0; i < required.resource_count; ++i) {
    const LumoResource& entry = required.resources[i];
    if (FindResourceA(candidate, ResourceName(entry.name, entry.name_id),
                      ResourceName(entry.type_name, entry.type_id)) == nullptr) {
      return false;
    }
  }
  return true;
}

LanguageResources::LanguageResources(HMODULE self, const LumoResourceTable& own) : module_(self) {
  char language[5] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language) == 0)
    return;
  const std::string name = LanguageLibraryName(language);
  const std::string folder = FolderOf(self);
  if (name.empty() || folder.empty()) return;
  // Beside the data source, not on the search path: the program loading it may live anywhere.
  HMODULE library = LoadLibraryA((folder + name).c_str());
  if (library == nullptr) return;
  // One that lacks an id would leave a dialog or text of ours without its resource.
  if (!CarriesResources(library, own)) {
    FreeLibrary(library);
    return;
  }
  module_ = library;
  external_ = true;
  // Compared without regard to case, since the locale supplies its two letters in capitals.
  japanese_font_ = strcasecmp(name.c_str(), kJapaneseLibrary) == 0;
}

LanguageResources::~LanguageResources() {
  if (external_) FreeLibrary(module_);
}

}  // namespace lumo::twain
