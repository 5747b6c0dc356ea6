// Turning a raw frame into the destination bitmap: LUMOCLR renders, the controller closes the
// gap between the captured window and the requested size.
#include "colour/lumoclr.h"
#include "controller/color_format_depth.h"
#include "controller/controller_state.h"
#include "controller/conversion_plan.h"
#include "controller/export_guard.h"
#include "controller/lumoplug.h"
#include "platform/ui/message.h"

namespace lumo::controller {
namespace {

// Tells an open Video Source dialog that the exposure has moved, before this frame is rendered.
// Sent, not posted: the dialog shows the values the colour separation holds right now, and a
// dialog on another thread is waited for.
constexpr UINT kSourceDialogFrameMessage = WM_USER + 1;

int32_t Convert(uint8_t* destination, uint8_t* rawFrame) {
  ControllerState& state = State();
  // The result is always 1: with nothing to convert, or nothing open, nothing happens.
  if (destination == nullptr || rawFrame == nullptr || !state.IsOpen()) return 1;
  state.frameConverted = true;
  state.RefreshFromColour();
  // The dialog may run on another thread and sets and clears the handle there.
  if (HWND dialog = __atomic_load_n(&hwndSourceDialog, __ATOMIC_ACQUIRE); dialog != nullptr) {
    SendMessageA(dialog, kSourceDialogFrameMessage, 0, 0);
    // The dialog's procedure may have closed the camera, buffers and all.
    if (!state.IsOpen()) return 1;
  }

  const CSVideoFormat& format = state.currentFormat;
  const BITMAPINFOHEADER& dest = state.destHeader;
  const int bytesPerPixel = format.BitCount / 8;
  const PixelPlane rendered{format.ActiveWidth, format.ActiveHeight};
  const PixelPlane output{dest.biWidth, dest.biHeight};
  // The caller's buffer is laid out as the accepted header says; a rendering of any other shape
  // (a format set through LUMOCLR, or none accepted yet) would not fit it.
  if (!RendersPictureAt(format.ColorFormat, format.BitCount) ||
      format.BitCount != dest.biBitCount || rendered.width <= 0 || rendered.height <= 0) {
    return 1;
  }

  const ConversionPlan plan = PlanConversion(format);
  if (plan.renderIntoDestination) {
    if (rendered.width == output.width && rendered.height == output.height) {
      DoCS(destination, rawFrame);
    }
    return 1;
  }
  const int64_t renderedBytes = int64_t{rendered.width} * rendered.height * bytesPerPixel;
  if (renderedBytes > static_cast<int64_t>(state.renderBuffer.size())) return 1;
  // A failed rendering leaves the destination as it was.
  if (DoCS(state.renderBuffer.data(), rawFrame) == 0 || !plan.resampling) return 1;
  Resample(*plan.resampling, state.renderBuffer.data(), rendered, destination, output,
           bytesPerPixel);
  return 1;
}

}  // namespace
}  // namespace lumo::controller

int32_t ConvertFrameToMovie(uint8_t* destination, uint8_t* rawFrame) {
  return lumo::controller::Guarded(
      1, [&] { return lumo::controller::Convert(destination, rawFrame); });
}
