/*
 * Public calls only change flags or the queue under one mutex and signal `changed_`; the worker
 * thread in Run() then starts, stops and reads the source with the mutex released. `filling_`
 * marks those unlocked stretches, and Stop and Reset wait for it to clear before they take buffers
 * off the queue. Buffers leave through ReturnBuffer, which lets go of the mutex around the
 * callback, so the queue may have changed when it returns.
 */
#include "platform/media/wave_in_device.h"

#include "platform/ui/message.h"

namespace lumo::media {

WaveInDevice::WaveInDevice(HWAVEIN handle, std::unique_ptr<SampleSource> source,
                           WaveInCallback callback)
    : handle_(handle), source_(std::move(source)), callback_(callback) {
  thread_ = std::thread([this] { Run(); });
}

WaveInDevice::~WaveInDevice() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WaveInDevice::Notify(UINT message, WAVEHDR* header) const {
  const auto headerValue = reinterpret_cast<DWORD_PTR>(header);
  switch (callback_.kind) {
    case CALLBACK_WINDOW:
      PostMessageA(reinterpret_cast<HWND>(callback_.target), message,
                   reinterpret_cast<WPARAM>(handle_), static_cast<LPARAM>(headerValue));
      break;
    case CALLBACK_FUNCTION:
      reinterpret_cast<WAVEINPROC>(callback_.target)(handle_, message, callback_.instance,
                                                     headerValue, 0);
      break;
    default:
      break;
  }
}

MMRESULT WaveInDevice::AddBuffer(WAVEHDR* header) {
  {
    std::lock_guard lock(mutex_);
    if (closing_) return MMSYSERR_INVALHANDLE;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    header->dwBytesRecorded = 0;
    queue_.push_back(header);
  }
  changed_.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Start() {
  {
    std::lock_guard lock(mutex_);
    running_ = true;
  }
  changed_.notify_all();
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Stop() {
  std::unique_lock lock(mutex_);
  running_ = false;
  changed_.notify_all();
  WaitUntilIdle(lock);
  if (!queue_.empty() && queue_.front()->dwBytesRecorded > 0) {
    WAVEHDR* partial = queue_.front();
    queue_.pop_front();
    ReturnBuffer(partial, lock);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Reset() {
  std::unique_lock lock(mutex_);
  running_ = false;
  changed_.notify_all();
  WaitUntilIdle(lock);
  std::deque<WAVEHDR*> returned;
  // The queue is emptied before the first callback, because ReturnBuffer releases the mutex: a
  // buffer queued meanwhile lands in the new queue and is not returned by this call.
  returned.swap(queue_);
  for (WAVEHDR* header : returned) ReturnBuffer(header, lock);
  return MMSYSERR_NOERROR;
}

MMRESULT WaveInDevice::Close() {
  {
    std::lock_guard lock(mutex_);
    // Tested under the same lock that sets `closing_`, so no AddBuffer can slip in between.
    if (!queue_.empty()) return WAVERR_STILLPLAYING;
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return MMSYSERR_NOERROR;
}

void WaveInDevice::WaitUntilIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !filling_; });
}

// The header is the caller's again once it is marked done; the callback runs unlocked so that it
// may post or queue freely.
void WaveInDevice::ReturnBuffer(WAVEHDR* header, std::unique_lock<std::mutex>& lock) {
  header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  ++returning_;
  lock.unlock();
  Notify(WIM_DATA, header);
  lock.lock();
  --returning_;
}

bool WaveInDevice::Drained() {
  std::lock_guard lock(mutex_);
  return (!running_ || ended_) && !filling_ && returning_ == 0;
}

void WaveInDevice::Run() {
  std::unique_lock lock(mutex_);
  // What the source was last told. A Stop and Start that both happen before the thread wakes
  // cancel out, and the source is not touched.
  bool sourceRunning = false;
  for (;;) {
    changed_.wait(lock, [&] {
      return closing_ || running_ != sourceRunning || (running_ && !queue_.empty() && !ended_);
    });
    if (closing_) break;
    if (running_ != sourceRunning) {
      sourceRunning = running_;
      filling_ = true;
      lock.unlock();
      if (sourceRunning) {
        source_->Start();
      } else {
        source_->Stop();
      }
      lock.lock();
      filling_ = false;
      changed_.notify_all();
      continue;
    }
    WAVEHDR* header = queue_.front();
    const DWORD recorded = header->dwBytesRecorded;
    filling_ = true;
    lock.unlock();
    bool ended = false;
    const size_t got = source_->Read(reinterpret_cast<uint8_t*>(header->lpData) + recorded,
                                     header->dwBufferLength - recorded, &ended);
    lock.lock();
    // Waiters wake up only when the mutex is next released, by which time the byte count below is
    // up to date as well.
    filling_ = false;
    changed_.notify_all();
    header->dwBytesRecorded = recorded + static_cast<DWORD>(got);
    ended_ = ended_ || ended;
    const bool full = header->dwBytesRecorded == header->dwBufferLength;
    // With a 1000-byte buffer, a read of 400 leaves it at the front and the next read continues at
    // offset 400; if the source ended with that read, the buffer goes back holding 400. An end
    // with nothing recorded leaves it queued.
    if (full || (ended && header->dwBytesRecorded > 0)) {
      queue_.pop_front();
      ReturnBuffer(header, lock);
    }
  }
  if (sourceRunning) {
    lock.unlock();
    source_->Stop();
  }
}

}  // namespace lumo::media
