/*
 * Cuts a line into comma-separated fields and turns them into numbers, with no allocation and no
 * error result. NextField moves rest_ forward, and the readers work on the view it returns, so the
 * text must outlive the ProfileLine.
 */
#include "transport/profile_line.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace lumo::transport {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view SkipSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return text;
}

// Takes an optional sign; true when it was a minus.
bool TakeSign(std::string_view& text) {
  if (text.empty() || (text.front() != '+' && text.front() != '-')) return false;
  const bool negative = text.front() == '-';
  text.remove_prefix(1);
  return negative;
}

}  // namespace

int32_t ReadInteger(std::string_view text) {
  text = SkipSpace(text);
  const bool negative = TakeSign(text);
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Clamping at each digit keeps the product far inside 64 bits, however long the digit run is.
    magnitude = std::min(magnitude * 10 + (c - '0'), kLimit);
  }
  // "-2147483648" keeps its full magnitude, while "2147483648" becomes 2147483647.
  const int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
  return static_cast<int32_t>(value);
}

double ReadReal(std::string_view text) {
  text = SkipSpace(text);
  const bool negative = TakeSign(text);
  double value = 0.0;
  // A second sign makes no number (from_chars would still take a minus).
  if (!text.empty() && text.front() != '+' && text.front() != '-') {
    // On failure from_chars leaves value at 0.0; text after the number is ignored.
    std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  }
  return negative ? -value : value;
}

// The closing comma stays in rest_ for the next call to skip: "5,,7" gives "5", "7", then empty
// fields.
std::string_view ProfileLine::NextField() {
  while (!rest_.empty() && rest_.front() == ',') rest_.remove_prefix(1);
  const size_t end = rest_.find(',');
  const std::string_view field = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
  return field;
}

int32_t ProfileLine::NextInteger() { return ReadInteger(NextField()); }

double ProfileLine::NextReal() { return ReadReal(NextField()); }

}  // namespace lumo::transport
