// What the dialog manager keeps for each dialog window.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/window_manager.h"

namespace lumo::ui {

struct DialogState {
  DLGPROC proc = nullptr;
  // Guarded by the window lock: EndDialog may come from another thread.
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND saved_focus = nullptr;
  WORD default_id = 0;
  HFONT font = nullptr;
  bool owns_font = false;
  int base_x = 6;  // dialog base units of the template font
  int base_y = 13;
};

std::shared_ptr<DialogState> DialogStateOf(HWND dialog);
// Sets the focus the way the dialog manager does: an edit field gets its text selected.
void FocusControl(HWND control);
// Runs a modal loop for a created dialog until EndDialog; returns its result.
INT_PTR RunModalLoop(HWND dialog, HWND owner);
// Creates a dialog from a template. Child dialogs (property pages) take `owner` as parent.
HWND CreateDialogFromTemplate(HINSTANCE instance, const LumoDialogTemplate* dialogTemplate,
                              HWND owner, DLGPROC proc, LPARAM param);
// The template of a module's RT_DIALOG resource, or null.
const LumoDialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name);
int MulDivRound(int value, int numerator, int denominator);

}  // namespace lumo::ui
