// Colour for the luminance/colour-difference sensors: luminance and two colour differences
// rebuilt from the mosaic, converted with fixed-point factors, plus edge enhancement.
#pragma once

#include <array>

#include "colour/cs_engine.h"

namespace lumo::colour {

class CSLumaChromaEngine : public CSEngine {
 public:
  explicit CSLumaChromaEngine(int32_t colorFormat);  // reads the factors
  void Attach(CSFrame* frame, CSImage* image) override;

 protected:
  void Render() override;
  void Prepare() override;

 private:
  static constexpr int32_t kTableHalfSpan = 4096;
  // Colour-difference products, 0 for negative differences (only those are ever subtracted).
  using ProductTable = std::array<int32_t, 2 * kTableHalfSpan>;
  static void BuildTable(ProductTable* table, int32_t factor);
  LumaChromaJob MakeJob();

  BalancedFactor kr_{};
  BalancedFactor kg_{};
  BalancedFactor kb_{};
  int32_t t3Factor_ = 0;
  int32_t t4Factor_ = 0;
  ProductTable t3_{};
  ProductTable t4_{};
};

}  // namespace lumo::colour
