// The hive parser over arbitrary file contents: it must never crash, and whatever it accepts
// must write out as a text that reads back to the same tree (written again, the same text).
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base/hive.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  lumo::base::HiveParseResult parsed = lumo::base::ParseHive(text);
  if (!parsed.hive) {
    if (parsed.error.empty()) std::abort();
    return 0;
  }
  std::string written = lumo::base::WriteHive(*parsed.hive);
  lumo::base::HiveParseResult again = lumo::base::ParseHive(written);
  if (!again.hive || lumo::base::WriteHive(*again.hive) != written) std::abort();
  return 0;
}
