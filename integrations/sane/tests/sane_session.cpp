/*
 * Puts the simulated bus, the registry and the SANE backend into the state a test needs, mostly
 * through objects whose destructors undo it. Tests plug cameras and initialise the backend, then
 * pass an open handle to ReadAll. In PluggedCameras, names_ and ports_ run in parallel, and a port
 * of -1 marks a camera that is out.
 */
#include "integrations/sane/tests/sane_session.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "hardware/simulated_camera.h"
#include "integrations/sane/sane_lumo.h"
#include "platform/base/registry.h"
#include "platform/kernel/kernel_test_api.h"

namespace lumo::sane::test {

// Clearing the bus first keeps cameras left by an earlier test from taking the low device numbers.
PluggedCameras::PluggedCameras(const std::vector<std::string>& models) {
  kernel::BootKernel();
  kernel::UnplugAllCameras();
  for (const std::string& model : models) {
    names_.push_back("sim:" + model);
    // The -1 must be there first, as Replug plugs only where the port is negative.
    ports_.push_back(-1);
    Replug(ports_.size() - 1);
  }
}

PluggedCameras::~PluggedCameras() {
  for (size_t i = 0; i < ports_.size(); ++i) Unplug(i);
}

uint32_t PluggedCameras::FramesSent(size_t i) const {
  if (ports_[i] < 0) return 0;
  auto camera =
      std::dynamic_pointer_cast<hardware::SimulatedCamera>(kernel::KernelBus().Device(ports_[i]));
  return camera != nullptr ? camera->FramesCaptured() : 0;
}

void PluggedCameras::Unplug(size_t i) {
  if (ports_[i] >= 0) kernel::UnplugCamera(ports_[i]);
  // Makes a second Unplug do nothing, such as the destructor's after a test's own.
  ports_[i] = -1;
}

void PluggedCameras::Replug(size_t i) {
  if (ports_[i] < 0) ports_[i] = kernel::PlugCamera(names_[i]);
  if (ports_[i] < 0) throw std::runtime_error("cannot plug " + names_[i]);
}

RealtimeBus::RealtimeBus() { kernel::KernelBus().SetPace(hardware::BusPace::kRealtime); }
RealtimeBus::~RealtimeBus() { kernel::KernelBus().SetPace(hardware::BusPace::kFast); }

InitialisedBackend::InitialisedBackend(const std::string& config) {
  std::ofstream(configDir_.path() / "lumo.conf") << config;
  // Set before sane_lumo_init, so that the backend starts with this folder.
  configEnv_ = std::make_unique<lumo::test::ScopedEnv>("SANE_CONFIG_DIR", configDir_.str().c_str());
  SANE_Int version = 0;
  EXPECT_EQ(sane_lumo_init(&version, nullptr), SANE_STATUS_GOOD);
  EXPECT_EQ(SANE_VERSION_MAJOR(version), SANE_CURRENT_MAJOR);
}

// Runs before the members go, so the folder and the variable outlast the backend's exit.
InitialisedBackend::~InitialisedBackend() { sane_lumo_exit(); }

void StoreTransportSetting(const char* name, uint32_t value) {
  HKEY key = nullptr;
  // On failure ASSERT_EQ leaves only this function; the calling test runs on.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD dword = value;
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dword), sizeof dword);
  RegCloseKey(key);
}

ReadResult ReadAll(SANE_Handle handle, SANE_Int chunk) {
  ReadResult result;
  std::vector<SANE_Byte> buffer(static_cast<size_t>(chunk));
  for (;;) {
    // Starting at -1 shows up a backend that ends the reading without setting the length to 0.
    SANE_Int length = -1;
    result.status = sane_lumo_read(handle, buffer.data(), chunk, &length);
    if (result.status != SANE_STATUS_GOOD) {
      EXPECT_EQ(length, 0);
      return result;
    }
    EXPECT_GE(length, 0);
    EXPECT_LE(length, chunk);
    result.bytes.insert(result.bytes.end(), buffer.begin(), buffer.begin() + length);
  }
}

}  // namespace lumo::sane::test
