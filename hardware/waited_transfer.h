// One libusb transfer block, made once and reused: the caller fills it, submits it and waits in
// its own thread until libusb's event thread has completed it.
#pragma once

#include <libusb.h>

#include <condition_variable>
#include <mutex>

namespace lumo::hardware {

class WaitedTransfer {
 public:
  // Room for `isochronousPackets` packet descriptors (0 for control and bulk).
  explicit WaitedTransfer(int isochronousPackets);
  ~WaitedTransfer();
  WaitedTransfer(const WaitedTransfer&) = delete;
  WaitedTransfer& operator=(const WaitedTransfer&) = delete;

  // Null when libusb had no memory.
  libusb_transfer* get() const { return transfer_; }
  int PacketRoom() const { return packetRoom_; }

  // Submits the filled block with this object as its completion and returns once it completed:
  // LIBUSB_SUCCESS and the outcome in the block's status, or the submission's error.
  int SubmitAndWait();

 private:
  static void LIBUSB_CALL Completed(libusb_transfer* transfer);

  libusb_transfer* const transfer_;
  const int packetRoom_;
  std::mutex mutex_;
  std::condition_variable completed_;
  bool done_ = false;
};

}  // namespace lumo::hardware
