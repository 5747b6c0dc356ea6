// Which capture drivers the data source may use and which one its main window connects to: the
// family's own by their descriptions, the supported-device list lumo32dc.dll, and the driver
// used last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/modules.h"

namespace lumo::twain {

constexpr unsigned kCaptureDriverSlots = 10;

using CertificationCheck = int32_t (*)(const char* description);

struct CaptureDriverChoice {
  std::vector<uint8_t> accepted;  // driver indices in index order
  int16_t chosen = -1;
  std::string description;  // of the chosen driver
};

// The description of driver `index`; empty when it has none.
std::string CaptureDriverDescription(unsigned index);

// The built-in name tests: " Lumo" or " Mirel" at the start, without regard to case.
bool IsFamilyDescription(const std::string& description);

// Chooses among drivers 0..9. `check` (may be null) is asked about every described driver and
// counted; `stored` is the description of the driver used last.
CaptureDriverChoice ChooseCaptureDriver(CertificationCheck check, const std::string& stored);

// As above with the supported-device list in the folder of `beside` (the resource module)
// loaded for the choice, and the stored choice read from the settings key.
CaptureDriverChoice ChooseCaptureDriverAtStart(HMODULE beside);

// How many times a check function has been asked since the library was loaded.
uint16_t CertificationCheckCount();

}  // namespace lumo::twain
