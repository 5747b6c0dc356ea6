// Reads the tuning constants from the library's own string table. A missing or unreadable
// string throws ResourceMissing, which fails the exported call in progress.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace lumo::colour {

struct ResourceMissing : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CSResourceReader {
 public:
  // A single number with the standard decimal conversion (integer or floating).
  static double Number(uint32_t id);
  // The numbers of a list string, split at any run of the separator characters (string 100).
  // Exactly `count` numbers are expected.
  static std::vector<double> List(uint32_t id, size_t count);
};

}  // namespace lumo::colour
