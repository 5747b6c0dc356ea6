// The bridge as the 16-bit capture driver reaches it: connected through the thunk services
// under the bridge's names, its entries called by table index.
#pragma once

#include <gtest/gtest.h>

#include "bridge/lumothnk.h"
#include "platform/base/thunks.h"

namespace lumo::bridge_test {

using bridge::ThunkIndex;

class ThunkClient {
 public:
  ThunkClient() = default;
  ~ThunkClient() { Disconnect(); }
  ThunkClient(const ThunkClient&) = delete;
  ThunkClient& operator=(const ThunkClient&) = delete;

  bool Connect() {
    return ThunkConnect16(&data_, bridge::kThunkDataName, bridge::kModule16, bridge::kModule32,
                          nullptr, DLL_PROCESS_ATTACH) != FALSE;
  }
  void Disconnect() {
    if (data_.table != nullptr) {
      ThunkConnect16(&data_, bridge::kThunkDataName, bridge::kModule16, bridge::kModule32, nullptr,
                     DLL_PROCESS_DETACH);
    }
  }
  const ThunkData32* table() const { return data_.table; }

  // The entry at `index`, typed as the function it stands for.
  template <typename Function>
  Function* At(ThunkIndex index) const {
    return reinterpret_cast<Function*>(data_.table->entries[index]);
  }

 private:
  ThunkData16 data_{};
};

#define LUMOTHNK_ENTRY(client, name) (client).At<decltype(LUMOPLUG_##name)>(::lumo::bridge::k##name)

}  // namespace lumo::bridge_test
