/*
 * Runs the frame sequence shared by the engines and packs the attached descriptors into views for
 * the kernels. Attach must come before ProcessFrame or BuildLineStores, since both read the frame.
 */
#include "colour/cs_engine.h"

#include <algorithm>

#include "colour/kernel_selection.h"

namespace lumo::colour {

void CSEngine::SetSharpness(int32_t sharpness) { sharpness_ = std::clamp(sharpness, 0, 2); }

void CSEngine::Attach(CSFrame* frame, CSImage* image) {
  frame_ = frame;
  image_ = image;
  kernels_ = &SelectedKernels();
}

void CSEngine::BuildLineStores() { lineStores_.assign(FastWorkspaceEntries(frame_->width()), 0); }

FrameView CSEngine::frameView() const {
  const SizeTableEntry& g = frame_->geometry();
  return {frame_->pixels(), frame_->width(), frame_->height(), g.ActiveLeft,  g.ActiveRight,
          g.ActiveTop,      g.ActiveBottom,  g.CfaPhase & 1,   frame_->blk8()};
}

DestView CSEngine::destView() const { return {image_->pixels(), image_->stride()}; }

bool CSEngine::ProcessFrame() {
  // Comes first because the statistics subtract the black level that frameView carries.
  frame_->MeasureBlackLevel();
  int32_t brightness = 0;
  const SizeTableEntry& g = frame_->geometry();
  if (!colorBalance_.Measure(frameView(), g.ActiveWidth, g.ActiveHeight, &brightness)) {
    return false;
  }
  // Prepare may use the means just measured, and has to finish before Render so that this frame
  // gets the new factors.
  Prepare();
  exposure_.Update(brightness);
  Render();
  return true;
}

}  // namespace lumo::colour
