// What the in-process tests of the backend's SANE interface share: cameras plugged for a test,
// the backend initialised with a lumo.conf of the test's own, and a whole scan read back.
#pragma once

#include <sane/sane.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace lumo::sane::test {

// Simulated cameras by model name ("L1", "S2"), plugged in order so that the i-th gets device
// number i, and unplugged again at the end.
class PluggedCameras {
 public:
  explicit PluggedCameras(const std::vector<std::string>& models);
  ~PluggedCameras();
  PluggedCameras(const PluggedCameras&) = delete;
  PluggedCameras& operator=(const PluggedCameras&) = delete;

  // Frames the i-th camera has been asked for since it was plugged.
  uint32_t FramesSent(size_t i) const;
  void Unplug(size_t i);
  void Replug(size_t i);

 private:
  std::vector<std::string> names_;
  std::vector<int> ports_;
};

// The simulated bus at the camera's real pace for the life of a scope.
class RealtimeBus {
 public:
  RealtimeBus();
  ~RealtimeBus();
};

// A settings home, SANE_CONFIG_DIR at a folder holding `config` as lumo.conf, and the backend
// initialised; sane_exit at the end.
class InitialisedBackend {
 public:
  explicit InitialisedBackend(const std::string& config = "");
  ~InitialisedBackend();
  InitialisedBackend(const InitialisedBackend&) = delete;
  InitialisedBackend& operator=(const InitialisedBackend&) = delete;

 private:
  lumo::test::ScopedLumoHome home_;
  lumo::test::TempDir configDir_;
  std::unique_ptr<lumo::test::ScopedEnv> configEnv_;
};

// Stores a REG_DWORD under the transport's settings key.
void StoreTransportSetting(const char* name, uint32_t value);

struct ReadResult {
  SANE_Status status = SANE_STATUS_GOOD;  // the status that ended the reading
  std::vector<uint8_t> bytes;
};

// sane_read in pieces of `chunk` bytes until it returns anything but SANE_STATUS_GOOD.
ReadResult ReadAll(SANE_Handle handle, SANE_Int chunk);

}  // namespace lumo::sane::test
