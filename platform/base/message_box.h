// Message boxes and the beep. Headless, a box answers with its default button and writes its
// caption and text to standard error; the UI layer installs a real one, tests a responder.
#pragma once

#include "platform/base/modules.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFBUTTON4 = 0x300;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_DEFMASK = 0xF00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The button pressed (IDOK...), or 0 for a style with no buttons we know. A null caption is
// "Error", as the platform shows it.
LUMO_BASE_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
// Silent and successful until a sound layer installs its handler.
LUMO_BASE_API BOOL Beep(DWORD frequency, DWORD duration);

namespace lumo::base {

using MessageBoxHandler = int (*)(HWND owner, const char* text, const char* caption, UINT type,
                                  void* context);
using BeepHandler = BOOL (*)(DWORD frequency, DWORD duration);

// The answer a headless box gives: its default button (MB_DEFBUTTONn, the first button when the
// style has fewer), 0 for a style with no buttons we know.
__attribute__((visibility("default"))) int DefaultMessageBoxAnswer(UINT type);
// Installs the handler every MessageBoxA goes to, with the context it is given back (null: back
// to the headless form). The UI layer installs its dialog; tests install a responder.
__attribute__((visibility("default"))) void SetMessageBoxHandler(MessageBoxHandler handler,
                                                                 void* context);
// Installs the handler every Beep goes to (null: silent again).
__attribute__((visibility("default"))) void SetBeepHandler(BeepHandler handler);

}  // namespace lumo::base
