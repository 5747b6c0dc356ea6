// The classic look's pieces: bevelled edges, the focus rectangle, check marks and arrows.
// GDI lock held.
#pragma once

#include "platform/ui/gdi_objects.h"

namespace lumo::ui {

uint32_t SystemPixel(int colourIndex);
// A one-pixel ring just inside `rect`.
void Ring(DeviceContext& dc, const RECT& rect, int topLeftColour, int bottomRightColour);
// Two-ring edges; each shrinks `rect` by the two pixels it drew.
void RaisedEdge(DeviceContext& dc, RECT& rect);  // buttons
void SunkenEdge(DeviceContext& dc, RECT& rect);  // fields, check boxes
void WindowEdge(DeviceContext& dc, RECT& rect);  // window frames
// Dotted, every other pixel inverted.
void FocusRectangle(DeviceContext& dc, const RECT& rect);
void CheckMark(DeviceContext& dc, const RECT& box, uint32_t pixel);
// A small solid triangle pointing down, centred in `rect`.
void DownArrow(DeviceContext& dc, const RECT& rect, uint32_t pixel);

}  // namespace lumo::ui
