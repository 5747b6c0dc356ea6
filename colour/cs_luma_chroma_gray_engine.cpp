/*
 * Sizes the scratch lines on attach, then passes buffers, gamma, sharpness and colour format to
 * the selected luma/chroma grey kernel.
 */
#include "colour/cs_luma_chroma_gray_engine.h"

namespace lumo::colour {

void CSLumaChromaGrayEngine::Attach(CSFrame* frame, CSImage* image) {
  CSEngine::Attach(frame, image);
  BuildLineStores();
}

void CSLumaChromaGrayEngine::Render() {
  kernels().lumaChromaGray({frameView(), destView(), gamma().Centre(), &gamma().packing(),
                            sharpness_, colorFormat_, lineStores()});
}

}  // namespace lumo::colour
