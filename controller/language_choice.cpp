/*
 * Decides between Japanese and default texts by trying to load a library named after this one and
 * the user's country, and keeps the answer in the controller state.
 */
#include "controller/language_choice.h"

#include <string>

#include "controller/loaded_library.h"
#include "controller/own_module_path.h"
#include "platform/base/locale.h"

namespace lumo::controller {

int32_t ChooseLanguage() {
  char country[16] = {};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVCTRYNAME, country, sizeof(country)) == 0) {
    country[0] = '\0';
  }
  country[3] = '\0';
  std::string path = OwnModulePath();
  constexpr size_t kReplaced = 8;  // "PLUG.DLL" of LUMOPLUG.DLL
  if (path.size() < kReplaced) return 0;
  path.replace(path.size() - kReplaced, kReplaced, std::string("_") + country + ".DLL");
  // The temporary is unloaded again at the end of this statement.
  return LoadedLibrary(path.c_str()) ? 1 : 0;
}

int32_t ChosenLanguage(ControllerState& state) {
  // A 0 is remembered too, so a language library added later goes unnoticed until the process
  // restarts.
  if (!state.languageChosen) {
    state.languageFlag = ChooseLanguage();
    state.languageChosen = true;
  }
  return state.languageFlag;
}

}  // namespace lumo::controller
