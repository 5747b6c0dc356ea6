/*
 * Records from a wave input device through a ring of small buffers held in one memory block. Start
 * lays out the headers and data, opens the device and queues the buffers; each filled one is
 * posted to the proxy window. The receiver checks such a message with ReturnedBuffer and gives the
 * buffer back with Requeue. Stop undoes all of it and also serves a start that failed halfway.
 */
#include "levelmeter/sound_listener.h"

#include "platform/base/message_box.h"
#include "platform/ui/message.h"

namespace lumo::levelmeter {
namespace {

// With a 32-byte WAVEHDR, as on 32-bit Windows, this is 10 * (32 + 128) = 1600 bytes.
constexpr SIZE_T kMemoryBytes = kBufferCount * (sizeof(WAVEHDR) + kBufferBytes);

// Runs on the sound system's thread: it only hands the buffer to the proxy's thread, with the
// start it belongs to, read while the header is surely alive.
void OnDeviceMessage(HWAVEIN, UINT message, DWORD_PTR proxy, DWORD_PTR header, DWORD_PTR) {
  if (message != WIM_DATA) return;
  PostMessageA(reinterpret_cast<HWND>(proxy), kBufferFilledMessage,
               reinterpret_cast<WAVEHDR*>(header)->dwUser, static_cast<LPARAM>(header));
}

void ShowDeviceError(HWND owner, MMRESULT error) {
  char text[MAXERRORLENGTH];
  waveInGetErrorTextA(error, text, sizeof text);
  MessageBoxA(owner, text, nullptr, MB_OK);
}

// The number of the first device that answers, when it offers our format.
bool FindDevice(UINT* found) {
  const UINT count = waveInGetNumDevs();
  for (UINT id = 0; id < count; ++id) {
    WAVEINCAPSA caps;
    if (waveInGetDevCapsA(id, &caps, sizeof caps) != MMSYSERR_NOERROR) continue;
    if (!(caps.dwFormats & WAVE_FORMAT_1M08)) return false;
    *found = id;
    return true;
  }
  return false;
}

}  // namespace

WAVEHDR* SoundListener::Header(int index) const { return static_cast<WAVEHDR*>(memory_) + index; }

bool SoundListener::Start(HWND proxy, HWND errorOwner) {
  if (device_ != nullptr) return false;
  // GPTR memory is fixed, so the handle is itself the address that Header casts, and zeroed, so
  // the header flags start at 0.
  memory_ = GlobalAlloc(GPTR, kMemoryBytes);
  if (memory_ == nullptr) return false;
  // Raised before a buffer is queued, so messages left over from an earlier start no longer match.
  ++start_;
  // One past the last header is where the data blocks begin.
  auto* data = reinterpret_cast<char*>(Header(kBufferCount));
  for (int i = 0; i < kBufferCount; ++i) {
    Header(i)->lpData = data + i * kBufferBytes;
    Header(i)->dwBufferLength = kBufferBytes;
    Header(i)->dwUser = start_;
  }

  UINT id = 0;
  MMRESULT error = MMSYSERR_NODRIVER;
  if (FindDevice(&id)) {
    // At 11025 bytes a second a block of 128 lasts about 11.6 ms, so ten buffers hold about 116
    // ms.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, 11025, 11025, 1, 8, 0};
    error = waveInOpen(&device_, id, &format, reinterpret_cast<DWORD_PTR>(OnDeviceMessage),
                       reinterpret_cast<DWORD_PTR>(proxy), CALLBACK_FUNCTION);
    if (error != MMSYSERR_NOERROR) {
      device_ = nullptr;
      ShowDeviceError(errorOwner, error);
    }
  }
  if (device_ == nullptr) {
    memory_ = GlobalFree(memory_);
    return false;
  }

  for (int i = 0; i < kBufferCount; ++i) {
    error = waveInPrepareHeader(device_, Header(i), sizeof(WAVEHDR));
    if (error == MMSYSERR_NOERROR) error = waveInAddBuffer(device_, Header(i), sizeof(WAVEHDR));
    if (error != MMSYSERR_NOERROR) {
      ShowDeviceError(errorOwner, error);
      // Takes back the buffers already queued, closes the device and frees the memory.
      Stop();
      return false;
    }
  }
  waveInStart(device_);
  return true;
}

void SoundListener::Stop() {
  if (device_ != nullptr) {
    waveInStop(device_);
    // The reset hands back the buffers still queued; without it they could not be unprepared, nor
    // the device closed. The memory goes last, since the device uses it until then.
    waveInReset(device_);
    for (int i = 0; i < kBufferCount; ++i) {
      waveInUnprepareHeader(device_, Header(i), sizeof(WAVEHDR));
    }
    waveInClose(device_);
    device_ = nullptr;
  }
  if (memory_ != nullptr) memory_ = GlobalFree(memory_);
}

WAVEHDR* SoundListener::ReturnedBuffer(WPARAM wParam, LPARAM lParam) const {
  if (device_ == nullptr || wParam != start_) return nullptr;
  for (int i = 0; i < kBufferCount; ++i) {
    WAVEHDR* header = Header(i);
    // The address is only compared, not followed, so a message naming freed memory does no harm
    // here.
    if (reinterpret_cast<LPARAM>(header) != lParam) continue;
    const bool returned = (header->dwFlags & WHDR_DONE) && !(header->dwFlags & WHDR_INQUEUE);
    return returned ? header : nullptr;
  }
  return nullptr;
}

void SoundListener::Requeue(WAVEHDR* header, HWND errorOwner) {
  // Needs an open device. Preparing a header that is still prepared changes nothing.
  MMRESULT error = waveInPrepareHeader(device_, header, sizeof(WAVEHDR));
  if (error == MMSYSERR_NOERROR) error = waveInAddBuffer(device_, header, sizeof(WAVEHDR));
  if (error != MMSYSERR_NOERROR) ShowDeviceError(errorOwner, error);
}

}  // namespace lumo::levelmeter
