// The device profiles in the transport's string table, as far as a client needs them to tell
// which camera the transport will open and how: each profile's channel path, model name and
// first size-table row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/size_table_entry.h"
#include "platform/base/modules.h"

namespace lumo::capture {

struct TransportProfile {
  int index = 0;
  std::string pathFormat;  // with one "%d" for the device number
  std::string model;       // "LUMO-L1 [640x480]"
  SizeTableEntry firstRow{};

  // The path format filled in by hand, never handed to printf: it comes from another library.
  std::string ChannelPath(int deviceNumber) const;
  // True when `path` is this profile's channel on one of the driver's device numbers.
  bool OwnsChannel(const std::string& path) const;
};

// Device numbers the driver gives its cameras: "\\.\LUMODRV0" to "\\.\LUMODRV9".
constexpr int kDeviceNumbers = 10;

// Every profile of the transport in `module`, by index.
std::vector<TransportProfile> ReadTransportProfiles(HMODULE module);

// The transport plug-in loaded on its own, for its string table while the controller is closed.
class TransportLibrary {
 public:
  // Null when the plug-in does not load.
  static std::unique_ptr<TransportLibrary> Load();
  ~TransportLibrary();
  TransportLibrary(const TransportLibrary&) = delete;
  TransportLibrary& operator=(const TransportLibrary&) = delete;

  HMODULE module() const { return module_; }

 private:
  explicit TransportLibrary(HMODULE module) : module_(module) {}
  HMODULE module_;
};

}  // namespace lumo::capture
