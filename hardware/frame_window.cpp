/*
 * Works out from a capture setup which part of the sensor is read and how each line divides into
 * picture and optical black. The commanded size is first limited to what the model has; the start
 * position then decides between a scaled read of the whole field and a crop at full resolution.
 */
#include "hardware/frame_window.h"

#include <algorithm>
#include <cmath>

namespace lumo::hardware {
namespace {

// Masking also works for a start before the origin: -7 gives 1, where a remainder would give -1.
uint8_t Parity(int value) { return static_cast<uint8_t>(value & 1); }

uint16_t Extent(WindowForm form, uint16_t start, uint16_t endOrSize) {
  if (form == WindowForm::kWidthHeight) return endOrSize;
  // The end is inclusive, so 8 to 331 is 324 columns; an end before the start gives an empty
  // window.
  return endOrSize >= start ? static_cast<uint16_t>(endOrSize - start + 1) : 0;
}

}  // namespace

FrameWindow PlanWindow(const CameraModel& model, const CaptureSetup& setup) {
  const uint16_t widest = model.widthIncludesBlack ? model.MaxLineLength() : model.fieldColumns;
  const uint16_t columns =
      std::min(Extent(model.windowForm, setup.startColumn, setup.endColumnOrWidth), widest);
  const uint16_t lines =
      std::min(Extent(model.windowForm, setup.startLine, setup.endLineOrHeight), model.fieldLines);
  const bool atOrigin =
      setup.startColumn <= model.originColumn && setup.startLine <= model.originLine;

  // Binning shrinks the optical-black margin with the picture.
  uint16_t black = model.blackColumns;
  if (atOrigin && columns > 0) {
    // For a model 660 wide, a commanded width of 330 gives factor 2 and shrinks 16 black columns
    // to 8. Both results are kept at 1 or more.
    const long factor = std::max(1L, std::lround(static_cast<double>(widest) / columns));
    black = static_cast<uint16_t>(std::max(1L, std::lround(double(model.blackColumns) / factor)));
  }

  FrameWindow window{};
  if (model.widthIncludesBlack) {
    // Keeps the subtraction below from wrapping when the window is narrower than the black margin.
    black = std::min(black, columns);
    window.pictureColumns = static_cast<uint16_t>(columns - black);
    window.lineLength = columns;
  } else {
    window.pictureColumns = columns;
    window.lineLength = columns == 0 ? 0 : static_cast<uint16_t>(columns + black);
  }
  window.lines = lines;
  window.columnParity = Parity(setup.startColumn - model.originColumn);
  window.lineParity = Parity(setup.startLine - model.originLine);
  if (atOrigin) {
    window.firstColumn = 0;
    window.firstLine = 0;
    window.columnStep =
        window.pictureColumns > 0 ? double(model.fieldColumns) / window.pictureColumns : 1;
    window.lineStep = lines > 0 ? double(model.fieldLines) / lines : 1;
    window.reduced = window.pictureColumns < model.fieldColumns || lines < model.fieldLines;
  } else {
    window.firstColumn = double(setup.startColumn) - model.originColumn;
    window.firstLine = double(setup.startLine) - model.originLine;
    window.columnStep = 1;
    window.lineStep = 1;
    window.reduced = false;
  }
  return window;
}

}  // namespace lumo::hardware
