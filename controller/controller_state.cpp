/*
 * Creates the shared controller state on first use, exchanges format and source with the colour
 * separation, and gives the transport back.
 */
#include "controller/controller_state.h"

#include "colour/lumoclr.h"
#include "controller/lumoplug.h"

int32_t cfa = 0;
HWND hwndSourceDialog = nullptr;

namespace lumo::controller {

ControllerState::~ControllerState() {
  if (!IsOpen()) return;
  ReleaseCS();
  // CloseTransDLL is code inside the module, so it has to run before the module is given up.
  transport.CloseTransDLL();
  // No library is unloaded from inside another's unloading; the process end takes it.
  transportModule.Abandon();
}

void ControllerState::RefreshFromColour() {
  GetCSVideoSource(&currentSource);
  GetCSVideoFormat(&currentFormat);
}

void ControllerState::PushToColour() {
  SetCSVideoFormat(&currentFormat);
  SetCSVideoSource(&currentSource);
}

// The entry points belong to the released module, so they are cleared with it.
void ControllerState::Unbind() {
  renderBuffer = WorkBuffer();
  rawBuffer = WorkBuffer();
  transportModule = LoadedLibrary();
  transport = TransportEntryPoints();
}

ControllerState& State() {
  static ControllerState state;
  return state;
}

}  // namespace lumo::controller
