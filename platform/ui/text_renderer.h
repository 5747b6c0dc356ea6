// Text through pango and fontconfig: the platform's font requests mapped onto Debian's faces
// ("Arial" and the other sans faces onto Liberation Sans, Japanese faces onto IPA P Gothic).
// GDI lock held.
#pragma once

#include <string_view>

#include "platform/ui/gdi_objects.h"

namespace lumo::ui {

// `prefix`: '&' marks the next character as the mnemonic (underlined) and "&&" is an '&'.
SIZE MeasureText(const LOGFONTA& font, std::string_view ansi, bool prefix);
TEXTMETRICA FontMetrics(const LOGFONTA& font);
// One line, its top-left cell corner at logical (x, y), in the context's text colour.
void RenderText(DeviceContext& dc, const LOGFONTA& font, std::string_view ansi, int x, int y,
                COLORREF colour, bool prefix);
// The DrawText layout: alignment, word breaks, vertical centring; returns the text height.
int LayoutText(DeviceContext& dc, const LOGFONTA& font, std::string_view ansi, RECT* rect,
               UINT format, COLORREF colour);

}  // namespace lumo::ui
