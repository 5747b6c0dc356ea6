/*
 * Makes an asynchronous libusb transfer synchronous: SubmitAndWait submits the block and sleeps on
 * a condition variable until Completed sets the flag.
 */
#include "hardware/waited_transfer.h"

namespace lumo::hardware {

WaitedTransfer::WaitedTransfer(int isochronousPackets)
    : transfer_(libusb_alloc_transfer(isochronousPackets)), packetRoom_(isochronousPackets) {}

WaitedTransfer::~WaitedTransfer() { libusb_free_transfer(transfer_); }

int WaitedTransfer::SubmitAndWait() {
  transfer_->callback = Completed;
  transfer_->user_data = this;
  {
    // Cleared before submission, because the completion can run before libusb_submit_transfer
    // returns; clearing it afterwards could wipe that out and wait forever.
    std::lock_guard lock(mutex_);
    done_ = false;
  }
  const int submitted = libusb_submit_transfer(transfer_);
  if (submitted != LIBUSB_SUCCESS) return submitted;
  // A submitted block always completes: with the data, an error, its timeout or the device's
  // departure.
  std::unique_lock lock(mutex_);
  completed_.wait(lock, [this] { return done_; });
  return LIBUSB_SUCCESS;
}

void LIBUSB_CALL WaitedTransfer::Completed(libusb_transfer* transfer) {
  auto* self = static_cast<WaitedTransfer*>(transfer->user_data);
  std::lock_guard lock(self->mutex_);
  self->done_ = true;
  // Notified under the mutex, so the waiter cannot return and let this object be destroyed
  // mid-call.
  self->completed_.notify_all();
}

}  // namespace lumo::hardware
