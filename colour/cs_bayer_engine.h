// Colour for the primary-colour Bayer sensors: bilinear interpolation of the missing primaries,
// then a 3x3 colour matrix (STILL formats) or per-channel gains (FAST formats).
#pragma once

#include <array>

#include "colour/cs_engine.h"

namespace lumo::colour {

// Nine fixed-point elements in reading order; row 0 gives blue, row 1 green, row 2 red.
struct CSColorMatrix {
  std::array<int32_t, 9> builtIn{};
  std::array<int32_t, 9> current{};
};

class CSBayerEngine : public CSEngine {
 public:
  explicit CSBayerEngine(int32_t colorFormat);  // reads the gains and the matrix
  void Attach(CSFrame* frame, CSImage* image) override;

 protected:
  void Render() override;
  void Prepare() override;

 private:
  void PrepareGains();
  void PrepareMatrix();

  BalancedFactor redGain_{};
  BalancedFactor blueGain_{};
  CSColorMatrix matrix_;
};

}  // namespace lumo::colour
