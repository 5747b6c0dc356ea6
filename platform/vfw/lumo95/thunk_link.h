// The thunk connection to LUMOTHNK: held while any holder needs it, so LUMOTHNK (and the
// controller behind it) is loaded only while the camera is in use.
#pragma once

#include "bridge/lumothnk.h"
#include "platform/base/thunks.h"

namespace lumo::lumo95 {

class ThunkLink {
 public:
  // Connects for the first holder; connected() tells whether that worked.
  ThunkLink();
  ~ThunkLink();
  ThunkLink(const ThunkLink&) = delete;
  ThunkLink& operator=(const ThunkLink&) = delete;

  bool connected() const { return connected_; }

 private:
  bool connected_ = false;
};

// The entry at `index` of the connected table, or null while there is none.
FARPROC ThunkEntry(bridge::ThunkIndex index);

// Calls entry `index` as a `Function`; 0 when it is not there.
template <typename Function, typename... Args>
int32_t CallThunk(bridge::ThunkIndex index, Args... args) {
  auto entry = reinterpret_cast<Function>(ThunkEntry(index));
  return entry != nullptr ? entry(args...) : 0;
}

}  // namespace lumo::lumo95
