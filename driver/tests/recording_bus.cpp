/*
 * Passes transfers on to the wrapped bus after they have gone through a gate, and notes control
 * transfers on the way. One mutex guards the records, the gate settings, the count of waiting
 * transfers and the filter. One condition variable serves both directions: a transfer tells the
 * test that it waits, and the test tells transfers that a gate has changed. The wrapped bus and
 * the filter are called with the mutex free, so a test can read records or open a gate while a
 * transfer runs.
 */
#include "driver/tests/recording_bus.h"

#include <chrono>

namespace lumo::test {

std::vector<ControlRecord> RecordingBus::Controls() {
  std::lock_guard lock(mutex_);
  return controls_;
}

std::vector<ControlRecord> RecordingBus::Controls(uint8_t request) {
  std::vector<ControlRecord> matching;
  // Controls() hands out a copy taken under the lock, so moving records out of it leaves
  // `controls_` whole.
  for (ControlRecord& record : Controls()) {
    if (record.setup.request == request) matching.push_back(std::move(record));
  }
  return matching;
}

void RecordingBus::ClearRecords() {
  std::lock_guard lock(mutex_);
  controls_.clear();
}

void RecordingBus::HoldTransfers(bool hold) {
  {
    std::lock_guard lock(mutex_);
    hold_ = hold;
  }
  changed_.notify_all();
}

void RecordingBus::HoldControlRequest(int request) {
  {
    std::lock_guard lock(mutex_);
    heldRequest_ = request;
  }
  changed_.notify_all();
}

void RecordingBus::SetAnswerFilter(AnswerFilter filter) {
  std::lock_guard lock(mutex_);
  filter_ = std::move(filter);
}

bool RecordingBus::WaitForHeldTransfer() {
  std::unique_lock lock(mutex_);
  // Counts transfers at either gate. After ten seconds it gives up with false, so a test whose
  // transfer never arrives fails instead of hanging.
  return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return waiting_ > 0; });
}

void RecordingBus::PassGate(const std::function<bool()>& held) {
  // `held` is called with the mutex locked: it may read the gate settings but must not lock the
  // mutex itself.
  std::unique_lock lock(mutex_);
  if (!held()) return;
  ++waiting_;
  // Wakes all, because held transfers wait on the same variable as the test, and a single wake-up
  // could go to one of them.
  changed_.notify_all();
  changed_.wait(lock, [&] { return !held(); });
  --waiting_;
}

hardware::UsbStatus RecordingBus::ControlTransfer(int port, const hardware::UsbSetup& setup,
                                                  uint8_t* data, uint32_t* transferred) {
  ControlRecord record{port, setup, {}};
  // Bit 7 of the request type marks a transfer from device to host, whose buffer holds nothing
  // worth recording yet.
  if ((setup.requestType & 0x80) == 0 && data != nullptr) {
    record.data.assign(data, data + setup.length);
  }
  AnswerFilter filter;
  {
    std::lock_guard lock(mutex_);
    // Recorded before the gate, so a test can look at a request while it is held. The filter is
    // copied here too: one set during the hold doesn't apply to this transfer.
    controls_.push_back(std::move(record));
    filter = filter_;
  }
  PassGate([&] { return heldRequest_ == setup.request; });
  const hardware::UsbStatus status = bus_.ControlTransfer(port, setup, data, transferred);
  if (filter && status == hardware::UsbStatus::kOk) {
    filter(setup, data, transferred != nullptr ? *transferred : 0);
  }
  return status;
}

hardware::UsbStatus RecordingBus::IsochronousTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                                      uint32_t packetSize, uint32_t packets,
                                                      uint32_t* lengths) {
  PassGate([this] { return hold_; });
  return bus_.IsochronousTransfer(port, endpoint, buffer, packetSize, packets, lengths);
}

hardware::UsbStatus RecordingBus::BulkTransfer(int port, uint8_t endpoint, uint8_t* buffer,
                                               uint32_t length, uint32_t* transferred) {
  PassGate([this] { return hold_; });
  return bus_.BulkTransfer(port, endpoint, buffer, length, transferred);
}

}  // namespace lumo::test
