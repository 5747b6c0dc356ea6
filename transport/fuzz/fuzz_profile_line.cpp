// Profile lines may come from a language library's string table: any text must read as numbers
// without a fault, and a whole profile of such lines must stay inside its record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/device_profile.h"
#include "transport/profile_line.h"
#include "transport/profile_loader.h"

namespace {

std::string_view g_text;

int FuzzedString(uint32_t, char* buffer, int size) {
  const int length =
      static_cast<int>(std::min<size_t>(g_text.size(), static_cast<size_t>(size - 1)));
  std::copy_n(g_text.data(), length, buffer);
  buffer[length] = '\0';
  return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_text = std::string_view(reinterpret_cast<const char*>(data), size);
  lumo::transport::ProfileLine line(g_text);
  for (int i = 0; i < 16; ++i) {
    line.NextInteger();
    line.NextReal();
  }
  DeviceProfile record{};
  lumo::transport::TransportProfile own;
  lumo::transport::LoadProfile(0, FuzzedString, record, own);
  for (int v = 0; v < 65536; v += 4099) {
    own.shutter.ForSizeFlags(v).Map(static_cast<uint16_t>(v));
    own.gain.Map(static_cast<uint16_t>(v));
  }
  return 0;
}
