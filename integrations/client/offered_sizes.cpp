/*
 * Derives the selectable picture sizes from the controller's size table and turns them into
 * readable text. SizeText serves both steps, so a size's name and its wording in the offer agree.
 */
#include "integrations/client/offered_sizes.h"

#include <algorithm>

namespace lumo::capture {

namespace {

std::string SizeText(int32_t width, int32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::vector<PictureSize> OfferedSizes(const ControllerBinding& controller) {
  std::vector<PictureSize> sizes;
  const int32_t count = controller.GetNumberOfVideoSize();
  for (int32_t i = 0; i < count; ++i) {
    SizeTableEntry row{};
    if (controller.GetCCDInformation(i, &row) == 0) continue;
    // The controller hands each row out so that its picture size is the output size.
    const int32_t width = (row.FrameWidth - row.RightMargin - 4) / 4 * 4;
    // Two lines come off, then the rest is rounded down to a multiple of 4: 485 gives 483 / 4 * 4
    // = 480.
    const int32_t height = (row.FrameHeight - 2) / 4 * 4;
    // Compares the sides alone, as the name follows from them.
    const bool listed = std::any_of(sizes.begin(), sizes.end(), [&](const PictureSize& size) {
      return size.width == width && size.height == height;
    });
    if (!listed) sizes.push_back({width, height, SizeText(width, height)});
  }
  return sizes;
}

std::string DescribeOffer(const std::vector<PictureSize>& sizes) {
  std::string text;
  for (size_t i = 0; i < sizes.size(); ++i) {
    // The last entry is joined by "and", the ones between by a comma; a lone size gets neither,
    // because i is 0.
    if (i > 0) text += i + 1 == sizes.size() ? " and " : ", ";
    text += SizeText(sizes[i].width, sizes[i].height);
  }
  if (text.empty()) return "nothing";
  text += " at ";
  for (size_t i = 0; i < std::size(kOfferedDepths); ++i) {
    if (i > 0) text += i + 1 == std::size(kOfferedDepths) ? " or " : ", ";
    text += std::to_string(kOfferedDepths[i]);
  }
  return text + " bits";
}

}  // namespace lumo::capture
