// The configuration sheet: which transport plug-in the next open loads, that plug-in's own
// settings box, and the version.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "controller/controller_state.h"
#include "controller/dialog_resources.h"
#include "controller/export_guard.h"
#include "controller/language_choice.h"
#include "controller/loaded_library.h"
#include "controller/lumoplug.h"
#include "controller/plugin_discovery.h"
#include "controller/settings_store.h"
#include "controller/string_table.h"
#include "controller/transport_entry_points.h"
#include "platform/base/resources.h"
#include "platform/ui/property_sheet.h"

namespace lumo::controller {
namespace {

constexpr int kTextSize = 261;
constexpr const char* kVersionPageTitle = "Version";
constexpr const char* kProductLineText = "Orvik Vistrel Driver for Windows";
constexpr const char* kVersionPrefix = "Version 4.03.";
constexpr int kBuildNumber = 0;

// Filled once when the page opens. List entry i stands for plugIns[i], so the vector must keep its
// order until the sheet closes.
struct PlugInPageState {
  std::vector<PlugInEntry> plugIns;
};

// CB_GETCURSEL answers CB_ERR, which is -1, when nothing is selected, as in an empty list. The
// range check folds that and an entry past the vector into -1, so callers test only the sign.
int SelectedPlugIn(HWND page, const PlugInPageState& state) {
  const auto entry = static_cast<int>(SendDlgItemMessageA(page, kPlugInList, CB_GETCURSEL, 0, 0));
  return entry >= 0 && entry < static_cast<int>(state.plugIns.size()) ? entry : -1;
}

// Entry 0 is shown when no driver name is saved or none matches. With the names A, B and b in the
// list and b saved, the comparison ignores case, so selected goes 0, 1, 2 and entry 2 is shown.
void FillPlugInList(HWND page, PlugInPageState& state) {
  const std::optional<std::string> current = ReadCurrentDriver();
  state.plugIns = DiscoverPlugIns(State().languageFlag);
  int selected = 0;
  for (size_t i = 0; i < state.plugIns.size(); ++i) {
    const std::string& name = state.plugIns[i].Name;
    SendDlgItemMessageA(page, kPlugInList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // The last of equal names is shown, while opening takes the first: kept as users know it.
    if (current && strcasecmp(name.c_str(), current->c_str()) == 0) selected = static_cast<int>(i);
  }
  SendDlgItemMessageA(page, kPlugInList, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  SetFocus(GetDlgItem(page, kPlugInList));
}

// The plug-in is loaded for this one press; its box belongs to the page.
void ShowPreferences(HWND page, const PlugInPageState& state) {
  const int entry = SelectedPlugIn(page, state);
  if (entry < 0) return;
  const LoadedLibrary library(state.plugIns[static_cast<size_t>(entry)].Path.c_str());
  if (!library) return;
  // These values go in before SettingTransDLL runs, so the plug-in has the language and the owner
  // window when its box opens. Each is passed by address and so needs a variable. A plug-in
  // without this entry point is still asked for its box.
  if (auto inform = library.Find<TransDllSystemInformationFunction>("TransDLLSystemInformation")) {
    int32_t language = State().languageFlag;
    inform(kRequestLanguageFlag, &language);
    int32_t present = 1;
    inform(kRequestControllerPresent, &present);
    int32_t owner = static_cast<int32_t>(reinterpret_cast<uintptr_t>(page));
    inform(kRequestParentWindow, &owner);
  }
  if (auto setting = library.Find<SettingTransDllFunction>("SettingTransDLL")) setting();
}

// Saves the name, not the path, because FillPlugInList looks for the saved choice by name. With no
// selection the earlier choice stays.
void ApplyPlugInChoice(HWND page, const PlugInPageState& state) {
  const int entry = SelectedPlugIn(page, state);
  if (entry >= 0) SaveCurrentDriver(state.plugIns[static_cast<size_t>(entry)].Name);
}

// At WM_INITDIALOG lParam points to the page's PROPSHEETPAGEA, whose own lParam carries the state
// set in ShowConfigSheet. The pointer is kept in DWLP_USER for later messages.
INT_PTR PlugInPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* state =
        reinterpret_cast<PlugInPageState*>(reinterpret_cast<const PROPSHEETPAGEA*>(lParam)->lParam);
    SetWindowLongPtrA(page, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
    FillPlugInList(page, *state);
    return FALSE;  // the focus is set
  }
  const auto* state = reinterpret_cast<const PlugInPageState*>(GetWindowLongPtrA(page, DWLP_USER));
  // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG; the slot is still zero
  // then.
  if (state == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kPreferenceButton && HIWORD(wParam) == BN_CLICKED) {
        ShowPreferences(page, *state);
        return TRUE;
      }
      return FALSE;
    case WM_NOTIFY:
      if (reinterpret_cast<const NMHDR*>(lParam)->code != PSN_APPLY) return FALSE;
      ApplyPlugInChoice(page, *state);
      // A dialog procedure hands a notification's result back through DWLP_MSGRESULT.
      // PSNRET_NOERROR is 0, so returning it directly would read as FALSE, not handled.
      SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR VersionPageProc(HWND page, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  SetDlgItemTextA(page, kProductLine, kProductLineText);
  char version[32];
  std::snprintf(version, sizeof version, "%s%02d", kVersionPrefix, kBuildNumber);
  SetDlgItemTextA(page, kVersionLine, version);
  return TRUE;
}

// The sheet is modal, so PropertySheetA returns only after it closes; that keeps the local texts,
// pages and plugInPage valid for as long as the page procedures use them. PSH_MODELESS would break
// this.
int32_t ShowConfigSheet(HWND parent) {
  ControllerState& state = State();
  const bool japanese = ChosenLanguage(state) != 0;
  const uint32_t offset = japanese ? kJapaneseStringOffset : 0;
  const HMODULE module = LumoThisModule();
  char title[kTextSize] = "";
  char caption[kTextSize] = "";
  LoadStringA(module, kPlugInPageTitleString + offset, title, kTextSize);
  LoadStringA(module, kSheetCaptionString + offset, caption, kTextSize);

  PlugInPageState plugInPage;
  PROPSHEETPAGEA pages[2] = {};
  pages[0].dwSize = sizeof(PROPSHEETPAGEA);
  pages[0].dwFlags = PSP_USETITLE;
  pages[0].hInstance = module;
  pages[0].pszTemplate =
      MAKEINTRESOURCEA(japanese ? kPlugInPageTemplateJapanese : kPlugInPageTemplate);
  pages[0].pszTitle = title;
  pages[0].pfnDlgProc = PlugInPageProc;
  pages[0].lParam = reinterpret_cast<LPARAM>(&plugInPage);
  pages[1].dwSize = sizeof(PROPSHEETPAGEA);
  pages[1].dwFlags = PSP_USETITLE;
  pages[1].hInstance = module;
  pages[1].pszTemplate = MAKEINTRESOURCEA(kVersionPageTemplate);
  pages[1].pszTitle = kVersionPageTitle;
  pages[1].pfnDlgProc = VersionPageProc;

  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // Makes PropertySheetA read ppsp as an array of PROPSHEETPAGEA; without it the field would be
  // taken as page handles.
  header.dwFlags = PSH_PROPSHEETPAGE;
  header.hwndParent = parent;
  header.hInstance = module;
  header.pszCaption = caption;
  header.nPages = 2;
  header.nStartPage = 0;
  header.ppsp = pages;
  return static_cast<int32_t>(PropertySheetA(&header));
}

}  // namespace
}  // namespace lumo::controller

// An exception gives -1, the value PropertySheetA itself returns on failure.
int32_t ConfigDialog(HWND parent) {
  return lumo::controller::Guarded(-1, [&] { return lumo::controller::ShowConfigSheet(parent); });
}
