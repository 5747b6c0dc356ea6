// The transport's settings that decide which camera it opens and with which profile, read as the
// transport reads them (REG_DWORD values under HKEY_CURRENT_USER\SOFTWARE\Orvik\Lumo\USB). A
// client only reads them.
#pragma once

#include <vector>

#include "platform/base/types.h"

namespace lumo::capture {

struct TransportScan {
  bool autoScan = true;       // "auto scan" 1: every profile is tried, in the transport's order
  bool fakeQvga = true;       // "fQ" not 0: the fake-QVGA profile is among them
  DWORD selectedProfile = 2;  // "selected device number": the only one tried without the scan

  // The profiles the transport tries on each device number, in its order.
  std::vector<int> ProfileOrder() const;
};

TransportScan ReadTransportScan();

}  // namespace lumo::capture
