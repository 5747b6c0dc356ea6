// Grey output for the luminance/colour-difference sensors, in four variants: gamma-corrected
// luminance with edges, linear luminance, the edge term alone, and the two interleaved.
#pragma once

#include "colour/cs_engine.h"

namespace lumo::colour {

class CSLumaChromaGrayEngine : public CSEngine {
 public:
  using CSEngine::CSEngine;
  void Attach(CSFrame* frame, CSImage* image) override;

 protected:
  void Render() override;
};

}  // namespace lumo::colour
