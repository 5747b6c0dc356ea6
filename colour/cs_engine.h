// The base of the five engines: the per-frame sequence (black level, statistics, white balance,
// exposure, render) and the companions every engine owns.
#pragma once

#include <cstdint>
#include <vector>

#include "colour/cs_color_balance.h"
#include "colour/cs_exposure_control.h"
#include "colour/cs_gamma_table.h"
#include "colour/cs_raster.h"
#include "colour/kernel_jobs.h"

namespace lumo::colour {

class CSEngine {
 public:
  explicit CSEngine(int32_t colorFormat) : colorFormat_(colorFormat) {}
  virtual ~CSEngine() = default;
  CSEngine(const CSEngine&) = delete;
  CSEngine& operator=(const CSEngine&) = delete;

  void SetColorFormat(int32_t colorFormat) { colorFormat_ = colorFormat; }
  // Edge gain 2, 4 or 8; settings outside 0..2 are taken as the nearest.
  void SetSharpness(int32_t sharpness);
  virtual void Attach(CSFrame* frame, CSImage* image);

  // Runs the frame sequence on the attached descriptors. False when the statistics file could
  // not be written; nothing is then updated or rendered.
  bool ProcessFrame();

  CSGammaTable& gamma() { return gamma_; }
  CSExposureControl& exposure() { return exposure_; }
  CSColorBalance& colorBalance() { return colorBalance_; }

 protected:
  virtual void Render() = 0;
  virtual void Prepare() {}

  FrameView frameView() const;
  DestView destView() const;
  // Scratch lines of the fast kernels, rebuilt for the frame width on every attach.
  void BuildLineStores();
  Workspace lineStores() { return {lineStores_.data(), lineStores_.size()}; }
  const KernelSet& kernels() const { return *kernels_; }

  int32_t colorFormat_;
  int32_t sharpness_ = 0;
  CSFrame* frame_ = nullptr;
  CSImage* image_ = nullptr;

 private:
  CSGammaTable gamma_;
  CSExposureControl exposure_;
  CSColorBalance colorBalance_;
  std::vector<int32_t> lineStores_;
  const KernelSet* kernels_ = &FastKernels();
};

// Built-in and current (white-balanced) value of one fixed-point factor.
struct BalancedFactor {
  int32_t builtIn;
  int32_t current;

  double gain() const { return builtIn == 0 ? 1.0 : static_cast<double>(current) / builtIn; }
};

}  // namespace lumo::colour
