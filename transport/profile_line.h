// Reads the numbers of one device-profile line: fields separated by commas (several in a row
// count as one), each an integer or a real with optional blanks in front.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumo::transport {

class ProfileLine {
 public:
  explicit ProfileLine(std::string_view text) : rest_(text) {}

  // Each reads the next field; a missing or unreadable number reads as 0.
  int32_t NextInteger();
  double NextReal();

 private:
  std::string_view NextField();

  std::string_view rest_;
};

// Integer reading: optional leading white space, optional sign, decimal digits, stopping at the
// first other character; values beyond the 32-bit range saturate.
int32_t ReadInteger(std::string_view text);
// Real reading in the usual decimal notation, independent of the process's locale.
double ReadReal(std::string_view text);

}  // namespace lumo::transport
