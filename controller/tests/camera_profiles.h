// The size tables and exposure ranges of the cameras the transport knows, as test data.
#pragma once

#include "common/device_profile.h"

namespace lumo::controller_test {

// LUMO-L1 [640x480]: sensor windows in rows 0-4, the whole field in rows 5-9.
DeviceProfile L1Profile();
// LUMO-L1 [320x240] - fake QVGA: every size from one fixed capture.
DeviceProfile FakeQvgaProfile();
// LUMO-S1 [320x240]: one row per class.
DeviceProfile S1Profile();

}  // namespace lumo::controller_test
