// The transport's settings that decide which camera it opens and with which profile, read as the
// transport reads them (REG_DWORD values under HKEY_CURRENT_USER\SOFTWARE\Orvik\Lumo\USB), and a
// choice of profile held for one open only.
#pragma once

#include <memory>
#include <optional>
#include <string>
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

// While it lives, the transport's next open tries only `profile` on each device number. The
// values the user had are put back when it goes; the transport reads them only while it opens.
class ScopedProfileChoice {
 public:
  // Null, with `*error` saying why, when the settings cannot be written.
  static std::unique_ptr<ScopedProfileChoice> Make(int profile, std::string* error);
  ~ScopedProfileChoice();
  ScopedProfileChoice(const ScopedProfileChoice&) = delete;
  ScopedProfileChoice& operator=(const ScopedProfileChoice&) = delete;

 private:
  struct Saved {
    const char* name;
    std::optional<std::pair<DWORD, std::vector<BYTE>>> value;  // type and data; empty: absent
  };
  ScopedProfileChoice() = default;

  bool createdKey_ = false;
  std::vector<Saved> saved_;
};

}  // namespace lumo::capture
