#include "integrations/client/offered_sizes.h"

namespace lumo::capture {

std::vector<OfferedSize> OfferedSizes(const ControllerBinding& controller) {
  std::vector<OfferedSize> sizes;
  const int32_t count = controller.GetNumberOfVideoSize();
  for (int32_t i = 0; i < count; ++i) {
    SizeTableEntry row{};
    if (controller.GetCCDInformation(i, &row) == 0) continue;
    // The controller describes each choice so that its picture size is the output size.
    sizes.push_back(
        {(row.FrameWidth - row.RightMargin - 4) / 4 * 4, (row.FrameHeight - 2) / 4 * 4});
  }
  return sizes;
}

}  // namespace lumo::capture
