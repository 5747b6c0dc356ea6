// The raw frame itself, bottom-up, for callers that interpret the mosaic themselves.
#pragma once

#include "colour/cs_engine.h"

namespace lumo::colour {

class CSRawCopyEngine : public CSEngine {
 public:
  using CSEngine::CSEngine;

 protected:
  void Render() override;
};

}  // namespace lumo::colour
