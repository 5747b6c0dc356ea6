// One open sound input device: the queue of the caller's buffers and the thread that fills them
// from the source and hands them back through the caller's callback.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/media/sample_source.h"
#include "platform/media/wave_in.h"

namespace lumo::media {

struct WaveInCallback {
  DWORD kind = CALLBACK_NULL;  // CALLBACK_NULL, CALLBACK_WINDOW or CALLBACK_FUNCTION
  DWORD_PTR target = 0;        // the window or the procedure
  DWORD_PTR instance = 0;
};

class WaveInDevice {
 public:
  WaveInDevice(HWAVEIN handle, std::unique_ptr<SampleSource> source, WaveInCallback callback);
  ~WaveInDevice();
  WaveInDevice(const WaveInDevice&) = delete;
  WaveInDevice& operator=(const WaveInDevice&) = delete;

  MMRESULT AddBuffer(WAVEHDR* header);
  MMRESULT Start();
  MMRESULT Stop();
  MMRESULT Reset();
  // Ends the device's thread; refused while buffers are queued.
  MMRESULT Close();

  void Notify(UINT message, WAVEHDR* header) const;
  // Nothing more will be handed back until buffers are queued or the device restarted: it is
  // stopped or has come to the end of its source, and no buffer is on its way back.
  bool Drained();

 private:
  void Run();
  // Waits, with `lock` held, until the thread is not writing into a buffer.
  void WaitUntilIdle(std::unique_lock<std::mutex>& lock);
  void ReturnBuffer(WAVEHDR* header, std::unique_lock<std::mutex>& lock);

  const HWAVEIN handle_;
  const std::unique_ptr<SampleSource> source_;
  const WaveInCallback callback_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<WAVEHDR*> queue_;
  bool running_ = false;
  bool filling_ = false;
  int returning_ = 0;  // buffers being handed back with the lock released
  bool ended_ = false;
  bool closing_ = false;
  std::thread thread_;
};

}  // namespace lumo::media
