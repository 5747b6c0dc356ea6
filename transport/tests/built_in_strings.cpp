/*
 * Looks a string up by id in the built-in table and copies it out, cut to fit the buffer.
 */
#include "transport/tests/built_in_strings.h"

#include <cstdio>

#include "transport/transport_strings.h"

namespace lumo::transport::test {

int BuiltInString(uint32_t id, char* buffer, int size) {
  if (size <= 0) return 0;
  for (uint32_t i = 0; i < kTransportStringCount; ++i) {
    if (kTransportStrings[i].id == id) {
      const int length =
          std::snprintf(buffer, static_cast<size_t>(size), "%s", kTransportStrings[i].text);
      // snprintf returns the uncut length: 200 characters into 128 bytes report 127.
      return length < size ? length : size - 1;
    }
  }
  buffer[0] = '\0';
  return 0;
}

}  // namespace lumo::transport::test
