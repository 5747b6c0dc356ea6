// The user's picture settings in the registry: read at every open, written by the dialogs'
// confirmations and, for the exposure the automatic exposure reached, at close.
#pragma once

#include <optional>
#include <string>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/device_profile.h"

namespace lumo::controller {

// Fills the controller fields of `format` and the settings of `source`, which hold the profile's
// exposure values; every value falls back to its default and is range checked.
void ReadSettings(const DeviceProfile& profile, CSVideoFormat& format, CSVideoSource& source);

void SaveVideoSource(const CSVideoSource& source);
void SaveVideoFormat(const CSVideoFormat& format);
// Only Shutter and Gain.
void SaveExposure(const CSVideoSource& source);

// The display name of the transport plug-in the user chose, if any.
std::optional<std::string> ReadCurrentDriver();
void SaveCurrentDriver(const std::string& name);

// Deletes every stored setting; the platform's result.
long RemoveSettings();

}  // namespace lumo::controller
