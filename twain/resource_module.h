// The module every string of the data source is loaded from, chosen once per load of the data
// source (see language_resources.h).
#pragma once

#include "platform/base/modules.h"

namespace lumo::twain {

HMODULE ResourceModule();
// Whether the resources come from a language library, and whether that is the Japanese one (the
// main window then uses the Japanese font).
bool ExternalResource();
bool JapaneseFontMode();

// Shows string `text_id` captioned string `caption_id` over `owner` in `style`; the button
// pressed.
int ShowResourceBox(HWND owner, UINT text_id, UINT caption_id, UINT style);
// Shows string `text_id` captioned string 20 with an OK button over `owner`.
void ShowErrorBox(HWND owner, UINT text_id);

}  // namespace lumo::twain
