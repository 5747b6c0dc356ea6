// Frame statistics and white balance: the four mosaic-phase means of a sparse grid, the frame
// brightness, and the gain update that pulls each channel towards the reference.
#pragma once

#include <cstdint>

#include "colour/kernel_jobs.h"
#include "colour/lumoclr.h"
#include "colour/statistics_file.h"

namespace lumo::colour {

// Red, green, blue.
struct ChannelGains {
  double red;
  double green;
  double blue;
};

class CSColorBalance {
 public:
  CSColorBalance();  // reads the step factor and the gain limit

  void SetManualGains(int32_t red, int32_t green, int32_t blue);
  void SetAutomatic(int32_t automatic) { automatic_ = automatic; }
  void SetSpectrumCheck(const SpectrumCheckParams& params) { spectrum_ = params; }

  // Phase statistics of the frame, the brightness (average of the four means minus black) and,
  // when enabled, a statistics line. False when the statistics file cannot be written.
  bool Measure(const FrameView& frame, int32_t activeWidth, int32_t activeHeight,
               int32_t* brightness);

  // Manual: the gains become the manual ones. Automatic: each channel moves towards
  // `reference`, within the gain limit; a channel measured as 0 keeps its gain.
  void UpdateGains(ChannelGains* gains, const ChannelGains& measured, double reference) const;

  const int32_t* means() const { return statistics_.mean; }

 private:
  double step_;
  double limit_;
  int32_t automatic_ = 0;
  ChannelGains manual_{1.0, 1.0, 1.0};
  PhaseStatistics statistics_{};
  SpectrumCheckParams spectrum_{};
};

// The step of the statistics grid; 0 for pictures too narrow to sample.
int32_t StatisticsStep(int32_t activeWidth);
// What each phase sum is divided by; 0 or less for pictures the grid cannot measure.
int32_t PhaseMeanDivisor(int32_t activeWidth, int32_t activeHeight);

}  // namespace lumo::colour
