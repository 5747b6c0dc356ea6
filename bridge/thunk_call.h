// What every entry does around its forwarded call: the thunk's prolog and epilog, the refusal
// without a connection, and no exception leaving the export.
#pragma once

#include <cstdint>
#include <type_traits>

#include "bridge/record_translation.h"
#include "bridge/thunk_connection.h"
#include "platform/base/thunks.h"

namespace lumo::bridge {

class ThunkFrame {
 public:
  ThunkFrame() { K32Thk1632Prolog(); }
  ~ThunkFrame() { K32Thk1632Epilog(); }
  ThunkFrame(const ThunkFrame&) = delete;
  ThunkFrame& operator=(const ThunkFrame&) = delete;
};

// 0 when the bridge is not connected or the call fails inside.
template <typename Body>
int32_t ThunkCall(Body&& body) noexcept {
  if (!ThunkConnected()) return 0;
  ThunkFrame frame;
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

// A 16:16 address mapped to a flat pointer for the life of this object.
template <typename T>
class MappedPointer {
 public:
  explicit MappedPointer(T* segmented)
      : segmented_(const_cast<std::remove_const_t<T>*>(segmented)),
        flat_(static_cast<T*>(MapSLFix(segmented_))) {}
  ~MappedPointer() {
    if (segmented_ != nullptr) UnMapSLFixArray(1, &segmented_);
  }
  MappedPointer(const MappedPointer&) = delete;
  MappedPointer& operator=(const MappedPointer&) = delete;

  T* get() const { return flat_; }

 private:
  SEGPTR segmented_;
  T* flat_;
};

// Calls `call` with the 32-bit form of a 16-bit record, or with null for a null record. A
// writable record receives the 32-bit copy back after the call.
template <typename Record16, typename Call>
int32_t WithRecord(Record16* record16, Call&& call) {
  using Record32 = decltype(Widen(*record16));
  MappedPointer<Record16> mapped(record16);
  if (mapped.get() == nullptr) return call(static_cast<Record32*>(nullptr));
  Record32 record32 = Widen(*mapped.get());
  const int32_t result = call(&record32);
  if constexpr (!std::is_const_v<Record16>) Narrow(record32, *mapped.get());
  return result;
}

}  // namespace lumo::bridge
