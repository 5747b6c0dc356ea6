// A strict reader of JSON text (RFC 8259), for checking what programs print for other programs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo::test {

struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // a string's characters in UTF-8, a number as written
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // The member `key` of an object, or null.
  const JsonValue* Member(const std::string& key) const;
};

// The one value `text` holds, whitespace around it allowed; empty when the text is not JSON.
std::optional<JsonValue> ParseJson(std::string_view text);

}  // namespace lumo::test
