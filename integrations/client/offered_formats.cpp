/*
 * Builds the list of distinct output sizes from the open controller's size table, and words such a
 * list for a message. DescribeOffer works only on the list handed to it and adds the fixed depths,
 * so it needs no controller.
 */
#include "integrations/client/offered_formats.h"

#include <algorithm>

namespace lumo::capture {

std::vector<OfferedSize> OfferedSizes(const ControllerBinding& controller) {
  std::vector<OfferedSize> sizes;
  const int32_t count = controller.GetNumberOfVideoSize();
  for (int32_t i = 0; i < count; ++i) {
    SizeTableEntry row{};
    if (controller.GetCCDInformation(i, &row) == 0) continue;
    // The controller hands each row out so that its picture size is the output size.
    const OfferedSize size{(row.FrameWidth - row.RightMargin - 4) / 4 * 4,
                           (row.FrameHeight - 2) / 4 * 4};
    // Different rows can round to one size: with no right margin, frame widths 644 and 647 both
    // give 640.
    if (std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
  }
  return sizes;
}

std::string DescribeOffer(const std::vector<OfferedSize>& sizes) {
  std::string text;
  for (size_t i = 0; i < sizes.size(); ++i) {
    if (i > 0) text += i + 1 == sizes.size() ? " and " : ", ";
    text += std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height);
  }
  // Without a size the depths mean nothing, so they are left out too.
  if (text.empty()) return "nothing";
  text += " at ";
  for (size_t i = 0; i < std::size(kOfferedDepths); ++i) {
    if (i > 0) text += i + 1 == std::size(kOfferedDepths) ? " or " : ", ";
    text += std::to_string(kOfferedDepths[i]);
  }
  return text + " bits";
}

}  // namespace lumo::capture
