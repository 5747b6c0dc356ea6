/*
 * Turns entries of the module's string table into numbers. Load fetches the text and Convert
 * parses it; List first cuts its text at separators that are themselves a table entry, so it needs
 * both strings.
 */
#include "colour/cs_resource_reader.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "colour/string_ids.h"
#include "platform/base/resources.h"

namespace lumo::colour {
namespace {

constexpr int kMaxStringLength = 127;

std::string Load(uint32_t id) {
  char text[kMaxStringLength + 1] = {};
  // A length of zero is rejected too, so an empty string counts as missing.
  if (LoadStringA(LumoThisModule(), id, text, sizeof(text)) <= 0) {
    throw ResourceMissing("string " + std::to_string(id));
  }
  return text;
}

double Convert(const std::string& text, uint32_t id) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // strtod stops at the first character it cannot use: "12ab" gives 12, and only text with no
  // leading number throws.
  if (end == begin) throw ResourceMissing("string " + std::to_string(id) + " is not a number");
  return value;
}

}  // namespace

double CSResourceReader::Number(uint32_t id) { return Convert(Load(id), id); }

std::vector<double> CSResourceReader::List(uint32_t id, size_t count) {
  const std::string list = Load(id);
  const std::string separators = Load(kStringListSeparators);
  std::vector<double> numbers;
  size_t position = list.find_first_not_of(separators);
  while (position != std::string::npos) {
    const size_t end = list.find_first_of(separators, position);
    // For the last number end is npos; the huge length this gives is cut by substr to the rest of
    // the text.
    numbers.push_back(Convert(list.substr(position, end - position), id));
    position = end == std::string::npos ? end : list.find_first_not_of(separators, end);
  }
  if (numbers.size() < count) throw ResourceMissing("string " + std::to_string(id) + " is short");
  // Surplus numbers are dropped, so callers can index exactly count entries.
  numbers.resize(count);
  return numbers;
}

}  // namespace lumo::colour
