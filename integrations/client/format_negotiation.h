// Agreeing on the destination bitmap with the open controller: the stored format as it stands,
// or the stored one changed by the user's size, depth, quality and zoom.
#pragma once

#include <string>

#include "integrations/client/controller_binding.h"
#include "integrations/client/format_request.h"

namespace lumo::capture {

// The control word a client may put into biClrImportant: bit 31 marks it, bit 0 asks for the
// still colour format, bits 30 and 2 together for zooming in.
constexpr DWORD kControlWordPresent = 0x80000000u;
constexpr DWORD kControlWordStill = 0x00000001u;
constexpr DWORD kControlWordZoomIn = 0x40000004u;

DWORD ControlWord(Quality quality, Zoom zoom);

// Fills `accepted` with the header the controller accepted. Returns an error text, empty on
// success.
std::string NegotiateFormat(const ControllerBinding& controller, const FormatRequest& request,
                            BITMAPINFOHEADER* accepted);

}  // namespace lumo::capture
