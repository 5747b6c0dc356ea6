// Seams for programs without a user: who answers modal dialogs and message boxes.
#pragma once

#include "platform/ui/ui_types.h"

namespace lumo::ui {

// Called on the dialog's thread when a modal dialog (DialogBoxParamA or a property sheet; message
// boxes go to the responder below) has been initialised and enters its loop. It may drive the
// dialog (messages, simulated input, EndDialog) directly or by posting. Null removes it.
// Headless with no handler, nobody could ever answer: the dialog is cancelled as Escape cancels
// it (ended with IDCANCEL if it ignores that) and a line on standard error says so.
using ModalDialogHandler = void (*)(HWND dialog, void* context);
__attribute__((visibility("default"))) void SetModalDialogHandler(ModalDialogHandler handler,
                                                                  void* context);

// Answers message boxes: called with the box's window (already drawn, so it can be saved as a
// picture) and returns the button id to press, or 0 to leave the box to the user. With no
// responder a headless box answers with its default button and writes its text to standard
// error; on the X11 display the user answers. Null removes it.
using MessageBoxResponder = int (*)(HWND box, const char* text, const char* caption, UINT type,
                                    void* context);
__attribute__((visibility("default"))) void SetMessageBoxResponder(MessageBoxResponder responder,
                                                                   void* context);

}  // namespace lumo::ui
