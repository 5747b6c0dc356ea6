// What the fake colour library and the fake transport plug-ins share with the test: their
// behaviour, chosen per plug-in file, and one ordered log of every call they receive. Lives in a
// library of its own so every copy of a fake plug-in reaches the same instance.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/cs_video_format.h"
#include "common/cs_video_source.h"
#include "common/device_profile.h"

#define LUMO_FAKE_API __attribute__((visibility("default")))

namespace lumo::controller_test {

struct Call {
  std::string who;   // "colour" or the plug-in's file name
  std::string what;  // the export called, or "load" / "unload"
  int64_t first = 0;
  int64_t second = 0;
};

struct TransportBehaviour {
  std::string name;  // empty: the file name
  int32_t infoResult = 1;
  int32_t openResult = 1;
  DeviceProfile profile{};  // RowCount 0: the world's default profile
  std::string hardware = "fake hardware";
};

class LUMO_FAKE_API FakeWorld {
 public:
  static FakeWorld& Get();
  void Reset();
  void Record(const std::string& who, const std::string& what, int64_t first = 0,
              int64_t second = 0);
  TransportBehaviour BehaviourOf(const std::string& file) const;
  // Calls of one party, in order.
  std::vector<Call> CallsOf(const std::string& who) const;
  int Count(const std::string& who, const std::string& what) const;

  std::vector<Call> calls;
  std::map<std::string, TransportBehaviour> transports;  // by file name
  DeviceProfile defaultProfile{};
  int32_t initResult = 1;
  int32_t renderResult = 1;
  uint8_t framesServed = 0;
  CSVideoFormat colourFormat{};  // what the fake colour library holds
  CSVideoSource colourSource{};
  bool colourContext = false;
};

}  // namespace lumo::controller_test
