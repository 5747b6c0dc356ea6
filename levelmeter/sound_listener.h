// The meter's hold on the sound input: ten small buffers kept queued on the first input device,
// each handed to the proxy window when it is full.
#pragma once

#include <cstdint>

#include "platform/base/memory.h"
#include "platform/media/wave_in.h"
#include "platform/ui/ui_types.h"

namespace lumo::levelmeter {

// To the proxy: wParam the start the buffer was queued in, lParam its header.
constexpr UINT kBufferFilledMessage = 0x465;
constexpr int kBufferCount = 10;
constexpr DWORD kBufferBytes = 128;

class SoundListener {
 public:
  SoundListener() = default;
  ~SoundListener() { Stop(); }
  SoundListener(const SoundListener&) = delete;
  SoundListener& operator=(const SoundListener&) = delete;

  // Opens the first input device that offers 11025 Hz 8-bit mono, queues the buffers and starts
  // recording; filled buffers go to `proxy`. Device errors are shown in boxes owned by
  // `errorOwner`; a missing or unsuitable device fails without one.
  bool Start(HWND proxy, HWND errorOwner);
  void Stop();
  bool running() const { return device_ != nullptr; }

  // The header a buffer message names, when it is one of this start's and the device has handed
  // it back; null for anything else. Buffers handed back by the reset of an earlier start may
  // arrive after a new start, whose buffers can lie at the same addresses: taken for this
  // start's, they would be read out of order.
  WAVEHDR* ReturnedBuffer(WPARAM wParam, LPARAM lParam) const;
  // Queues a handed-back buffer again; a device error is shown in a box owned by `errorOwner` and
  // the buffer is left out.
  void Requeue(WAVEHDR* header, HWND errorOwner);

 private:
  WAVEHDR* Header(int index) const;

  HWAVEIN device_ = nullptr;
  DWORD_PTR start_ = 0;       // counts the starts
  HGLOBAL memory_ = nullptr;  // the headers, then the data blocks
};

}  // namespace lumo::levelmeter
