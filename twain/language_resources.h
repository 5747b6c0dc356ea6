// The module every text, dialog, icon and sound of the data source comes from: a language
// library for the user's locale beside the data source when one is there and complete, the data
// source itself otherwise.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/base/module_info.h"
#include "platform/base/modules.h"
#include "platform/base/resources.h"
#include "platform/ui/dialog.h"
#include "twain/about_box.h"
#include "twain/self_timer.h"
#include "twain/self_timer_dialog.h"
#include "twain/self_timer_resources.h"
#include "twain/sound_reaction_dialog.h"
#include "twain/sound_reaction_icons.h"
#include "twain/window_resources.h"

namespace lumo::twain {

// "lumo32JP.dll" for the abbreviated language name "JPN": the first two characters; empty for an
// empty name.
std::string LanguageLibraryName(const char* abbreviatedLanguage);

// Whether `candidate` carries every string and resource id of `required`.
bool CarriesResources(HMODULE candidate, const LumoResourceTable& required);

// The dialog templates whose texts a language translates.
struct TranslatedDialogs {
  const LumoDialogTemplate* selfTimer;
  const LumoDialogTemplate* about;
  const LumoDialogTemplate* soundReaction;
};

// Every resource but the strings, as the data source and each language library carry them.
constexpr std::array<LumoResource, 10> SourceResources(const TranslatedDialogs& dialogs) {
  return {{
      {nullptr, RT_DIALOG, nullptr, kSelfTimerDialogTemplate, dialogs.selfTimer,
       sizeof(LumoDialogTemplate)},
      {nullptr, RT_DIALOG, nullptr, kAboutBoxTemplate, dialogs.about, sizeof(LumoDialogTemplate)},
      {nullptr, RT_DIALOG, nullptr, kSoundReactionDialogTemplate, dialogs.soundReaction,
       sizeof(LumoDialogTemplate)},
      {nullptr, RT_GROUP_ICON, nullptr, kCountdownIcon, kCountdownIconText,
       sizeof kCountdownIconText - 1},
      {nullptr, RT_GROUP_ICON, nullptr, kLowMarkerIcon, kLowMarkerIconText,
       sizeof kLowMarkerIconText - 1},
      {nullptr, RT_GROUP_ICON, nullptr, kHighMarkerIcon, kHighMarkerIconText,
       sizeof kHighMarkerIconText - 1},
      {nullptr, RT_GROUP_ICON, nullptr, kTestPictureIconFirst, kQuietFaceIconText,
       sizeof kQuietFaceIconText - 1},
      {nullptr, RT_GROUP_ICON, nullptr, kTestPictureIconSecond, kShotFaceIconText,
       sizeof kShotFaceIconText - 1},
      {"WAVE", 0, nullptr, kTickSound, kTickWave.data(), kTickWave.size()},
      {"WAVE", 0, nullptr, kShutterSound, kShutterWave.data(), kShutterWave.size()},
  }};
}

// All of them with the main window's: the table of the data source and of every language
// library.
inline std::vector<LumoResource> ModuleResources(const TranslatedDialogs& dialogs) {
  const auto own = SourceResources(dialogs);
  std::vector<LumoResource> all(own.begin(), own.end());
  all.insert(all.end(), kWindowResources, kWindowResources + kWindowResourceCount);
  return all;
}

class LanguageResources {
 public:
  // Looks for the language library of the user's locale in the folder of `self`; `own` is the
  // resource table of `self`, which a language library must match.
  LanguageResources(HMODULE self, const LumoResourceTable& own);
  // Releases a loaded language library.
  ~LanguageResources();
  LanguageResources(const LanguageResources&) = delete;
  LanguageResources& operator=(const LanguageResources&) = delete;

  HMODULE module() const { return module_; }
  bool external() const { return external_; }
  bool japanese_font() const { return japanese_font_; }

 private:
  HMODULE module_;
  bool external_ = false;
  bool japanese_font_ = false;
};

}  // namespace lumo::twain
