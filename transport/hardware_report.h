// The plain-text hardware report for the controller's "Hardware Information" window, lines
// separated by CR LF for a multi-line edit control.
#pragma once

#include <cstdint>

namespace lumo::transport {

struct HardwareFacts {
  const char* devicePath = "";  // the open channel's path; empty before any open
  uint16_t packetSize = 0;
  bool multiThread = false;
  bool keyResetDisabled = false;
  bool mmx = false;
};

// CPUID function 1, EDX bit 23.
bool ProcessorHasMmx();

// Writes the report into `text`, cut to `length` - 1 characters and terminated. False, with
// `text` untouched, when `length` is below 1 or the working memory cannot be had.
bool WriteHardwareReport(const HardwareFacts& facts, char* text, int length);

}  // namespace lumo::transport
