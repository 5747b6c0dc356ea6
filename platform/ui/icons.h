// Icons and cursors from a module's resources, and the standard cursors.
#pragma once

#include "platform/ui/ui_types.h"

// The standard cursors and icons, named by their integer ids (instance null).
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDC_SIZEWE = MAKEINTRESOURCEA(32644);
inline LPCSTR const IDC_SIZENS = MAKEINTRESOURCEA(32645);
inline LPCSTR const IDC_SIZEALL = MAKEINTRESOURCEA(32646);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDI_HAND = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDI_QUESTION = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDI_EXCLAMATION = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDI_ASTERISK = MAKEINTRESOURCEA(32516);

// An RT_GROUP_ICON (RT_GROUP_CURSOR) resource holds either the bytes of an .ico (.cur) file or
// the text form "LUMOICON w h\n" ("LUMOCURSOR w h hotx hoty\n") followed by h rows of w
// characters, each one colour of the 16-colour palette (see README). Loaded icons live as long
// as the process; null when the resource is missing or does not parse.
LUMO_UI_API HICON LoadIconA(HINSTANCE instance, LPCSTR name);
LUMO_UI_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
LUMO_UI_API BOOL DestroyIcon(HICON icon);
LUMO_UI_API BOOL DestroyCursor(HCURSOR cursor);
// Returns the previous cursor.
LUMO_UI_API HCURSOR SetCursor(HCURSOR cursor);
LUMO_UI_API HCURSOR GetCursor();
