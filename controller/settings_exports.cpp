// The dialogs' confirmations store their settings through these, and the configuration entry
// clears them all.
#include "controller/export_guard.h"
#include "controller/lumoplug.h"
#include "controller/settings_store.h"

using lumo::controller::Guarded;

int32_t RegisterSaveVideoSource(const CSVideoSource* source) {
  if (source == nullptr) return 0;
  return Guarded(0, [&] {
    lumo::controller::SaveVideoSource(*source);
    return 1;
  });
}

int32_t RegisterSaveVideoFormat(const CSVideoFormat* format) {
  if (format == nullptr) return 0;
  return Guarded(0, [&] {
    lumo::controller::SaveVideoFormat(*format);
    return 1;
  });
}

int32_t ConfigInit() { return 1; }

int32_t ConfigRemove() { return static_cast<int32_t>(lumo::controller::RemoveSettings()); }
