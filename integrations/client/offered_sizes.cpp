#include "integrations/client/offered_sizes.h"

namespace lumo::capture {

std::vector<PictureSize> OfferedSizes(const ControllerBinding& controller) {
  std::vector<PictureSize> sizes;
  const int32_t count = controller.GetNumberOfVideoSize();
  for (int32_t i = 0; i < count; ++i) {
    SizeTableEntry row{};
    if (controller.GetCCDInformation(i, &row) == 0) continue;
    // The row comes back sized so that its picture is the output size.
    PictureSize size;
    size.width = (row.FrameWidth - row.RightMargin - 4) / 4 * 4;
    size.height = (row.FrameHeight - 2) / 4 * 4;
    size.name = std::to_string(size.width) + "x" + std::to_string(size.height);
    sizes.push_back(std::move(size));
  }
  return sizes;
}

}  // namespace lumo::capture
