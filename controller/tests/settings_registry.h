// The controller's settings key in the test's own registry, emptied for each test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lumo::controller_test {

class SettingsRegistry {
 public:
  SettingsRegistry() { Clear(); }
  ~SettingsRegistry() { Clear(); }
  SettingsRegistry(const SettingsRegistry&) = delete;
  SettingsRegistry& operator=(const SettingsRegistry&) = delete;

  void Clear();
  void SetText(const char* name, const char* text, bool withTerminator);
  void SetNumber(const char* name, uint32_t value);
  std::optional<std::string> Text(const char* name) const;
  std::optional<uint32_t> Number(const char* name) const;
};

}  // namespace lumo::controller_test
