// A capture driver module, loaded and its table checked, released with this object.
#pragma once

#include <string>

#include "platform/vfw/capture_driver.h"

namespace lumo::vfw {

class LoadedDriver {
 public:
  LoadedDriver() = default;
  ~LoadedDriver();
  LoadedDriver(const LoadedDriver&) = delete;
  LoadedDriver& operator=(const LoadedDriver&) = delete;

  // Loads driver `index` of the driver list; false (and nothing held) when the index has no
  // driver, its module does not load or its table is not one this layer can use.
  bool Load(unsigned index);
  void Release();

  bool loaded() const { return table_ != nullptr; }
  const LumoCaptureDriverTable& table() const { return *table_; }
  const char* description() const;
  const char* version() const;

 private:
  HMODULE module_ = nullptr;
  const LumoCaptureDriverTable* table_ = nullptr;
};

}  // namespace lumo::vfw
