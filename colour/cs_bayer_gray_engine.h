// Grey output for the Bayer sensors: red, green and blue weighted 1 : 2 : 1.
#pragma once

#include "colour/cs_engine.h"

namespace lumo::colour {

class CSBayerGrayEngine : public CSEngine {
 public:
  using CSEngine::CSEngine;
  void Attach(CSFrame* frame, CSImage* image) override;

 protected:
  void Render() override;
};

}  // namespace lumo::colour
