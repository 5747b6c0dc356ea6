// The data source's window for the transfer fuzzer: a real dialog window with a few controls,
// so that events reach the platform's dialog handling, and no camera behind it. It checks that
// the progress the transfers report stays within the range they set.
#pragma once

#include "twain/source_window.h"

namespace lumo::twain::fuzz {

class StandInWindow final : public SourceWindow {
 public:
  ~StandInWindow() override { Destroy(); }

  HWND Create(SourceWindowEvents& events) override;
  void Destroy() override;
  HWND handle() const override { return window_; }
  void RestoreIdleLook() override {}
  // No camera behind it: an unattended acquisition cannot start.
  bool AcquireWithoutUser() override { return false; }
  void StopAcquiring() override {}
  void SetProgressRange(int low, int high) override;
  void SetProgressPosition(int position) override;

  // A control of the window, for events aimed at it; null before Create.
  HWND control() const { return control_; }

 private:
  HWND window_ = nullptr;
  HWND control_ = nullptr;
  int low_ = 0;
  int high_ = 0;
};

}  // namespace lumo::twain::fuzz
