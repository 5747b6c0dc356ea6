// Automatic exposure: from each frame's brightness, the camera's shutter and gain for the next
// frames. The luma/chroma cameras raise the shutter first and use the gain only at its limit; the
// Bayer cameras keep their gain at the neutral pivot 2000 while the shutter can move.
#pragma once

#include <cstdint>

namespace lumo::colour {

class CSExposureControl {
 public:
  CSExposureControl();  // reads the built-in target and the damping factor

  void SetMode(int32_t mode) { mode_ = mode; }
  void SetShutter(int32_t shutter, int32_t minimum, int32_t maximum);
  void SetGain(int32_t gain, int32_t minimum, int32_t maximum);
  void SetTarget(int32_t target) { target_ = target; }
  void SetCfaType(int32_t cfaType) { cfaType_ = cfaType; }
  void Update(int32_t brightness);

  int32_t shutter() const { return shutter_; }
  int32_t gain() const { return gain_; }

 private:
  double DeadBand(double ratio) const;
  double StepFactor(double ratio) const;    // fS: depends on the current shutter
  double DampedFactor(double ratio) const;  // fk
  int64_t GainStep(double factor) const;
  // The gain that brings a frame of brightness `m` to `target` once the shutter is `shutter`.
  int64_t GainAtShutter(int64_t shutter, double target, int32_t m) const;
  // The next shutter for a frame predicted to measure `predicted`.
  int64_t ShutterTowards(double predicted, double target) const;

  // A new shutter and gain, before they are limited to their bounds.
  struct Candidates {
    int64_t shutter;
    int64_t gain;
  };
  Candidates ChooseLumaChroma(const Candidates& next, double target, int32_t m) const;
  Candidates ChooseBayer(const Candidates& next, double target, int32_t m) const;

  int32_t mode_ = 0;
  int32_t shutter_ = 0;
  int32_t shutterMin_ = 0;
  int32_t shutterMax_ = 0;
  int32_t gain_ = 0;
  int32_t gainMin_ = 0;
  int32_t gainMax_ = 0;
  int32_t brightness_ = 0;
  int32_t target_ = 0;
  int32_t builtInTarget_ = 0;
  double damping_ = 0;
  int32_t cfaType_ = 0;
};

}  // namespace lumo::colour
