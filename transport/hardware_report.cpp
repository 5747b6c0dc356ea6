/*
 * Formats the hardware facts as text in a temporary heap block, then copies as much as fits into
 * the caller's buffer. The processor check is separate: its result reaches the report through the
 * facts.
 */
#include "transport/hardware_report.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "platform/base/memory.h"

namespace lumo::transport {
namespace {

constexpr int kMinimumWorkingMemory = 512;

}  // namespace

bool ProcessorHasMmx() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  // Zero means the processor does not offer this CPUID function, so edx holds no answer.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (edx & (1u << 23)) != 0;
#else
  return false;
#endif
}

bool WriteHardwareReport(const HardwareFacts& facts, char* text, int length) {
  if (text == nullptr || length < 1) return false;
  const size_t size = static_cast<size_t>(std::max(length, kMinimumWorkingMemory));
  char* report = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, size));
  if (report == nullptr) return false;
  // The path goes straight to %s, so it must be a terminated string.
  std::snprintf(
      report, size,
      "Device: %s\r\nPacket size: %d bytes\r\nMulti thread: %s\r\nKey reset: %s\r\nMMX: %s",
      facts.devicePath, facts.packetSize, facts.multiThread ? "Yes" : "No",
      facts.keyResetDisabled ? "disable" : "enable", facts.mmx ? "Present" : "Not present");
  // Measured with strlen because snprintf may itself have cut the text; a length of 1 copies
  // nothing and leaves an empty string.
  const size_t copied = std::min(std::strlen(report), static_cast<size_t>(length - 1));
  std::memcpy(text, report, copied);
  text[copied] = '\0';
  HeapFree(GetProcessHeap(), 0, report);
  return true;
}

}  // namespace lumo::transport
