// The sound input calls. Device handles are numbers that are never reused, so a stale or made-up
// handle is refused instead of followed.
#include "platform/media/wave_in.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/media/input_choice.h"
#include "platform/media/wave_in_device.h"
#include "platform/media/wave_in_test_api.h"
#include "platform/ui/window.h"

namespace lumo::media {
namespace {

// A flag outside this mask makes waveInOpen fail instead of being ignored.
constexpr DWORD kOpenFlags = CALLBACK_TYPEMASK | WAVE_FORMAT_QUERY;

// The mutex guards both the map and the counter. Devices are shared so that a call already under
// way keeps its device alive while another thread closes it. Numbering starts at 1, so a null
// handle matches nothing.
struct DeviceTable {
  std::mutex mutex;
  std::map<uintptr_t, std::shared_ptr<WaveInDevice>> devices;
  uintptr_t next = 1;
};

DeviceTable& Devices() {
  static DeviceTable table;
  return table;
}

// The lock covers the lookup only. Callers work on the returned copy with the table unlocked, so a
// slow call on one device does not hold up the others.
std::shared_ptr<WaveInDevice> Find(HWAVEIN handle) {
  DeviceTable& table = Devices();
  std::lock_guard lock(table.mutex);
  auto it = table.devices.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.devices.end() ? nullptr : it->second;
}

// An exact match is required, including the derived byte rate and block size, because nothing here
// converts to another format.
bool IsOurFormat(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_PCM && format.nChannels == 1 &&
         format.nSamplesPerSec == kInputRate && format.wBitsPerSample == 8 &&
         format.nBlockAlign == 1 && format.nAvgBytesPerSec == kInputRate;
}

// A larger size than the structure's is accepted; a smaller one would mean fields that the caller
// does not have.
bool HeaderUsable(const WAVEHDR* header, UINT size) {
  return header != nullptr && size >= sizeof(WAVEHDR) && header->lpData != nullptr &&
         header->dwBufferLength > 0;
}

// Zero is the success code, so callers can test the result directly as a condition.
MMRESULT DeviceIdError(UINT deviceId) {
  if (deviceId == WAVE_MAPPER || deviceId == 0) {
    if (waveInGetNumDevs() > 0) return MMSYSERR_NOERROR;
  }
  return MMSYSERR_BADDEVICEID;
}

// Keeps C++ exceptions from leaving calls that report by code. Whatever is thrown inside the body
// comes out as MMSYSERR_NOMEM.
template <typename Body>
MMRESULT Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return MMSYSERR_NOMEM;
  }
}

}  // namespace

// True when no device is open. Drained is called with the table locked, so it must not lead back
// into Find: the mutex is not recursive.
bool InputsDrained() {
  DeviceTable& table = Devices();
  std::lock_guard lock(table.mutex);
  for (const auto& [handle, device] : table.devices) {
    if (!device->Drained()) return false;
  }
  return true;
}

}  // namespace lumo::media

using namespace lumo::media;

UINT waveInGetNumDevs() {
  try {
    return InputOffered(CurrentInputChoice()) ? 1 : 0;
  } catch (...) {
    // A choice that cannot be determined counts as no device, so the calls that check a device id
    // then answer MMSYSERR_BADDEVICEID.
    return 0;
  }
}

MMRESULT waveInGetDevCapsA(UINT_PTR deviceId, WAVEINCAPSA* caps, UINT size) {
  return Guarded([&]() -> MMRESULT {
    if (caps == nullptr || size == 0) return MMSYSERR_INVALPARAM;
    if (const MMRESULT error = DeviceIdError(static_cast<UINT>(deviceId))) return error;
    WAVEINCAPSA full{};
    full.vDriverVersion = 0x0100;
    const bool file = CurrentInputChoice().kind == InputKind::kFile;
    std::snprintf(full.szPname, sizeof full.szPname, "%s",
                  file ? "Lumo WAV file input" : "Lumo sound input");
    full.dwFormats = WAVE_FORMAT_1M08;
    full.wChannels = 1;
    // A caller with a shorter structure gets the leading part that fits, and nothing is written
    // beyond its size.
    std::memcpy(caps, &full, size < sizeof full ? size : sizeof full);
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveInOpen(LPHWAVEIN device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
  return Guarded([&]() -> MMRESULT {
    if (format == nullptr) return MMSYSERR_INVALPARAM;
    if ((flags & ~kOpenFlags) != 0) return MMSYSERR_INVALFLAG;
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    if (kind != CALLBACK_NULL && kind != CALLBACK_WINDOW && kind != CALLBACK_FUNCTION) {
      return MMSYSERR_INVALFLAG;
    }
    if (kind == CALLBACK_FUNCTION && callback == 0) return MMSYSERR_INVALPARAM;
    // A null window is let through and opens the device; a handle that names no window is refused.
    if (kind == CALLBACK_WINDOW && callback != 0 && !IsWindow(reinterpret_cast<HWND>(callback))) {
      return MMSYSERR_INVALPARAM;
    }
    if (const MMRESULT error = DeviceIdError(deviceId)) return error;
    if (!IsOurFormat(*format)) return WAVERR_BADFORMAT;
    // A query ends here, after the device and format checks but before the handle pointer is
    // looked at, so it may pass null for it.
    if (flags & WAVE_FORMAT_QUERY) return MMSYSERR_NOERROR;
    if (device == nullptr) return MMSYSERR_INVALPARAM;

    const InputChoice choice = CurrentInputChoice();
    // Opened before the table is locked, so reading a large file does not block calls on other
    // devices, and a failure uses up no handle.
    std::unique_ptr<SampleSource> source = OpenInput(choice);
    if (!source) return choice.kind == InputKind::kFile ? MMSYSERR_ERROR : MMSYSERR_ALLOCATED;

    DeviceTable& table = Devices();
    std::shared_ptr<WaveInDevice> opened;
    {
      // The lock must be released before the notification: a client's callback may call back into
      // these functions, and Find would then wait for a mutex that its own thread holds.
      std::lock_guard lock(table.mutex);
      const uintptr_t id = table.next++;
      auto handle = reinterpret_cast<HWAVEIN>(id);
      opened = std::make_shared<WaveInDevice>(handle, std::move(source),
                                              WaveInCallback{kind, callback, instance});
      table.devices[id] = opened;
      *device = handle;
    }
    // By now the device is in the table and the caller's variable holds the handle, so a callback
    // can already use both.
    opened->Notify(WIM_OPEN, nullptr);
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveInClose(HWAVEIN handle) {
  return Guarded([&]() -> MMRESULT {
    std::shared_ptr<WaveInDevice> device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    // On an error, such as buffers still queued, the device stays in the table and the handle
    // stays valid.
    if (const MMRESULT error = device->Close()) return error;
    {
      DeviceTable& table = Devices();
      std::lock_guard lock(table.mutex);
      table.devices.erase(reinterpret_cast<uintptr_t>(handle));
    }
    // The handle is already refused at this point. The local pointer keeps the device alive for
    // this last message, which goes out unlocked for the same reason as in waveInOpen.
    device->Notify(WIM_CLOSE, nullptr);
    return MMSYSERR_NOERROR;
  });
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, LPWAVEHDR header, UINT size) {
  if (!Find(handle)) return MMSYSERR_INVALHANDLE;
  if (!HeaderUsable(header, size)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  // Preparing just marks the header, so doing it twice does no harm.
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, LPWAVEHDR header, UINT size) {
  if (!Find(handle)) return MMSYSERR_INVALHANDLE;
  // The data pointer is not checked here, unlike in prepare, so a client may have cleared it
  // already.
  if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN handle, LPWAVEHDR header, UINT size) {
  return Guarded([&]() -> MMRESULT {
    std::shared_ptr<WaveInDevice> device = Find(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!HeaderUsable(header, size)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    // Keeps one header from being in the queue twice.
    if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
    // The pointer itself is passed on, so the header must stay in place until it is handed back.
    return device->AddBuffer(header);
  });
}

MMRESULT waveInStart(HWAVEIN handle) {
  // The local pointer holds the device for the length of the call, even if another thread closes
  // it meanwhile. The same goes for stop and reset.
  std::shared_ptr<WaveInDevice> device = Find(handle);
  return device ? device->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStop(HWAVEIN handle) {
  std::shared_ptr<WaveInDevice> device = Find(handle);
  return device ? device->Stop() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInReset(HWAVEIN handle) {
  std::shared_ptr<WaveInDevice> device = Find(handle);
  return device ? device->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInGetErrorTextA(MMRESULT error, LPSTR text, UINT size) {
  // With a size of 0 there is no room even for the terminator.
  if (text == nullptr || size == 0) return MMSYSERR_INVALPARAM;
  const char* message = nullptr;
  switch (error) {
    case MMSYSERR_NOERROR:
      message = "The command completed successfully.";
      break;
    case MMSYSERR_ERROR:
      message = "The sound input could not be opened or read.";
      break;
    case MMSYSERR_BADDEVICEID:
      message = "There is no such sound input device.";
      break;
    case MMSYSERR_NOTENABLED:
      message = "The sound input device is not enabled.";
      break;
    case MMSYSERR_ALLOCATED:
      message = "The sound input device is in use or cannot be opened.";
      break;
    case MMSYSERR_INVALHANDLE:
      message = "The sound device handle is not valid.";
      break;
    case MMSYSERR_NODRIVER:
      message = "No sound driver is installed.";
      break;
    case MMSYSERR_NOMEM:
      message = "There is not enough memory for the sound device.";
      break;
    case MMSYSERR_NOTSUPPORTED:
      message = "The sound device does not support this.";
      break;
    case MMSYSERR_INVALFLAG:
      message = "A flag given to the sound device is not valid.";
      break;
    case MMSYSERR_INVALPARAM:
      message = "A parameter given to the sound device is not valid.";
      break;
    case WAVERR_BADFORMAT:
      message = "The sound input does not offer this format.";
      break;
    case WAVERR_STILLPLAYING:
      message = "Buffers are still queued on the sound device.";
      break;
    case WAVERR_UNPREPARED:
      message = "The sound buffer has not been prepared.";
      break;
    case WAVERR_SYNC:
      message = "The sound device is synchronous.";
      break;
    default:
      // An unknown code still leaves a valid, empty string for callers that ignore the result.
      text[0] = '\0';
      return MMSYSERR_BADERRNUM;
  }
  // Cuts the text to the buffer and always ends it with a zero byte; a shortened message still
  // counts as success.
  std::snprintf(text, size, "%s", message);
  return MMSYSERR_NOERROR;
}
