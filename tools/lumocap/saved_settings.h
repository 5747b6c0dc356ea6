// Whether the settings reached the registry. The controller stores the exposure it ended with
// when it closes and, as the system does, reports no registry failure; so the values are read
// back and compared.
#pragma once

#include <string>

#include "integrations/client/exposure_history.h"

namespace lumo::capture {

// An error text when the stored shutter and gain are not `expected`; empty when they are.
std::string CheckExposureStored(Exposure expected);

}  // namespace lumo::capture
