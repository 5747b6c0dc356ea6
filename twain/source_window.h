// What the TWAIN entry asks of the data source's main window, and what the window tells it
// back. The main window stands behind this interface so the state machine does not depend on
// how pictures are taken.
#pragma once

#include "platform/ui/ui_types.h"
#include "twain/prepared_image.h"

namespace lumo::twain {

// Raised by the window on the user's actions.
class SourceWindowEvents {
 public:
  virtual ~SourceWindowEvents() = default;
  // Where the window puts the picture before raising TransferReady.
  virtual PreparedImage& transfer_image() = 0;
  // The user pressed Transfer and the transfer image is ready.
  virtual void TransferReady() = 0;
  // The user quit or closed the window, or the window could not start.
  virtual void CloseRequested() = 0;
};

class SourceWindow {
 public:
  virtual ~SourceWindow() = default;
  // A top-level modeless window without owner, hidden; null when it cannot be made.
  virtual HWND Create(SourceWindowEvents& events) = 0;
  virtual void Destroy() = 0;
  virtual HWND handle() const = 0;
  // The look the window returns to when a transfer has finished.
  virtual void RestoreIdleLook() = 0;
  // Takes one picture without the user once the live video has settled, and raises TransferReady
  // with the whole of it, or CloseRequested when the camera fails; false, and nothing raised, when
  // the window has no camera to take it from.
  virtual bool AcquireWithoutUser() = 0;
  // Ends such an acquisition before it has its picture.
  virtual void StopAcquiring() = 0;
  virtual void SetProgressRange(int low, int high) = 0;
  virtual void SetProgressPosition(int position) = 0;
};

}  // namespace lumo::twain
