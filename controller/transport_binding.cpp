/*
 * Finds the transport plug-ins, loads the one the stored driver name selects and opens the camera
 * through it. The entry points are resolved and checked first, then the plug-in is told about the
 * controller, then it fills in the device profile; only after that does the controller state take
 * over the library and its functions.
 */
#include "controller/transport_binding.h"

#include <strings.h>

#include "controller/plugin_discovery.h"
#include "controller/settings_store.h"

namespace lumo::controller {
namespace {

// Needs a non-empty list, since the fallback is its first entry: used when no driver is stored or
// no entry matches the stored name, compared without regard to case. Returns a reference into
// `entries`.
const PlugInEntry& ChosenEntry(const std::vector<PlugInEntry>& entries) {
  if (const auto chosen = ReadCurrentDriver()) {
    for (const PlugInEntry& entry : entries) {
      if (strcasecmp(entry.Name.c_str(), chosen->c_str()) == 0) return entry;
    }
  }
  return entries.front();
}

}  // namespace

bool BindTransport(ControllerState& state, int32_t threadPermission) {
  const std::vector<PlugInEntry> entries = DiscoverPlugIns(state.languageFlag);
  if (entries.empty()) return false;
  LoadedLibrary library(ChosenEntry(entries).Path.c_str());
  if (!library) return false;

  TransportEntryPoints entry;
  entry.OpenTransDLL = library.Find<OpenTransDllFunction>("OpenTransDLL");
  entry.GetFrameTransDLL = library.Find<GetFrameTransDllFunction>("GetFrameTransDLL");
  entry.CloseTransDLL = library.Find<CloseTransDllFunction>("CloseTransDLL");
  entry.GetHardwareInformation =
      library.Find<GetHardwareInformationFunction>("GetHardwareInformation");
  entry.TransDLLSystemInformation =
      library.Find<TransDllSystemInformationFunction>("TransDLLSystemInformation");
  // Only these three are required; the other two may stay null and have to be tested before use.
  if (entry.OpenTransDLL == nullptr || entry.GetFrameTransDLL == nullptr ||
      entry.CloseTransDLL == nullptr) {
    return false;
  }
  if (entry.TransDLLSystemInformation != nullptr) {
    int32_t permission = threadPermission;
    entry.TransDLLSystemInformation(kRequestThreadPermission, &permission);
    int32_t present = 1;
    entry.TransDLLSystemInformation(kRequestControllerPresent, &present);
  }
  // Rows past the plug-in's count read as empty rather than as a previous camera's.
  state.profile = DeviceProfile{};
  if (entry.OpenTransDLL(&state.profile) == 0) return false;

  // The function pointers lead into the library, so both are handed over together, and only once
  // the camera has opened.
  state.transportModule = std::move(library);
  state.transport = entry;
  return true;
}

}  // namespace lumo::controller
