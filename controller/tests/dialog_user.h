// Plays the user of the controller's modal dialogs: each dialog that opens runs the next step
// of a script on its own thread, with the input a user would give.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/ui/ui_types.h"

namespace lumo::controller_test {

using DialogStep = std::function<void(HWND dialog)>;

// Installs itself as the modal-dialog handler for its lifetime; a step that never ran fails the
// test. A step should end its dialog; one that does not is cancelled once the step is done, so a
// failing test never hangs.
class ModalScript {
 public:
  ModalScript(std::initializer_list<DialogStep> steps);
  ~ModalScript();
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

 private:
  static void Handle(HWND dialog, void* context);
  std::deque<DialogStep> steps_;
};

// Handles what is queued for this thread the way the dialog's own loop would.
void PumpDialog(HWND dialog);
// Presses a button as a user clicking it.
void Press(HWND dialog, int id);
// Presses and releases a key in the focused control, then lets the dialog handle it.
void Key(HWND dialog, int virtualKey);
// Focuses the field, selects its text and types `text` over it; the focus stays.
void Type(HWND dialog, int id, const std::string& text);
// Picks entry `entry` of a drop-down list from the keyboard.
void Choose(HWND dialog, int id, int entry);

std::string TextOf(HWND dialog, int id);
std::string ListEntry(HWND dialog, int id, int entry);
int ListCount(HWND dialog, int id);
int ListSelection(HWND dialog, int id);
bool Enabled(HWND dialog, int id);
bool Checked(HWND dialog, int id);
long TrackbarPosition(HWND dialog, int id);
long TrackbarMin(HWND dialog, int id);
long TrackbarMax(HWND dialog, int id);

// Saves the window as `name` in the folder LUMO_DIALOG_PICTURES names, when it names one.
void SavePictureIfAsked(HWND window, const char* name);

}  // namespace lumo::controller_test
