/*
 * Renders grey from a Bayer mosaic by handing the attached buffers, gamma table and scratch lines
 * to the selected kernel.
 */
#include "colour/cs_bayer_gray_engine.h"

namespace lumo::colour {

void CSBayerGrayEngine::Attach(CSFrame* frame, CSImage* image) {
  CSEngine::Attach(frame, image);
  BuildLineStores();
}

void CSBayerGrayEngine::Render() {
  kernels().bayerGray({frameView(), destView(), gamma().Centre(), &gamma().packing(), sharpness_,
                       colorFormat_, lineStores()});
}

}  // namespace lumo::colour
