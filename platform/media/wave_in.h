// Sound input: one device recording 8-bit mono PCM at 11025 samples per second into buffers the
// caller queues. LUMO_WAVEIN picks what the device listens to:
//   (unset)          ALSA's "default" capture device, offered only when it opens
//   alsa:NAME        that ALSA capture device
//   file:PATH.wav    the file, converted to 11025 Hz 8-bit mono, then silence
//   none             no device
// A file plays in real time unless LUMO_WAVEIN_PACE=fast, which fills each buffer as soon as it
// is queued and, at the end of the file, keeps the remaining buffers queued. Every open starts
// the file from its beginning.
#pragma once

#include "platform/media/media_types.h"

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;
using LPHWAVEIN = HWAVEIN*;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;
constexpr WORD WAVE_FORMAT_PCM = 1;
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;

// Capability bits of WAVEINCAPSA::dwFormats.
constexpr DWORD WAVE_FORMAT_1M08 = 0x00000001;
constexpr DWORD WAVE_FORMAT_1S08 = 0x00000002;
constexpr DWORD WAVE_FORMAT_1M16 = 0x00000004;
constexpr DWORD WAVE_FORMAT_1S16 = 0x00000008;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_BEGINLOOP = 0x00000004;
constexpr DWORD WHDR_ENDLOOP = 0x00000008;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

// Window callbacks receive these with the device as wParam and, for data, the header as lParam;
// function callbacks receive the same codes with the header as the first parameter.
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;
constexpr UINT WIM_OPEN = MM_WIM_OPEN;
constexpr UINT WIM_CLOSE = MM_WIM_CLOSE;
constexpr UINT WIM_DATA = MM_WIM_DATA;

struct __attribute__((packed)) WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
static_assert(sizeof(WAVEFORMATEX) == 18);

// Pointer-sized fields as the platform declares them for 64-bit hosts.
struct WAVEHDR {
  LPSTR lpData;
  DWORD dwBufferLength;
  DWORD dwBytesRecorded;
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD dwLoops;
  WAVEHDR* lpNext;
  DWORD_PTR reserved;
};
using LPWAVEHDR = WAVEHDR*;
static_assert(sizeof(void*) != 8 || sizeof(WAVEHDR) == 48);

struct WAVEINCAPSA {
  WORD wMid;
  WORD wPid;
  UINT vDriverVersion;
  CHAR szPname[MAXPNAMELEN];
  DWORD dwFormats;
  WORD wChannels;
  WORD wReserved1;
};
static_assert(sizeof(WAVEINCAPSA) == 48);

using WAVEINPROC = void (*)(HWAVEIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR param2);

LUMO_MEDIA_API UINT waveInGetNumDevs();
LUMO_MEDIA_API MMRESULT waveInGetDevCapsA(UINT_PTR deviceId, WAVEINCAPSA* caps, UINT size);
// `callback` is a window (CALLBACK_WINDOW) or a WAVEINPROC (CALLBACK_FUNCTION); function
// callbacks run on the device's own thread and must not call back into the device.
LUMO_MEDIA_API MMRESULT waveInOpen(LPHWAVEIN device, UINT deviceId, const WAVEFORMATEX* format,
                                   DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
// Fails with WAVERR_STILLPLAYING while buffers are queued.
LUMO_MEDIA_API MMRESULT waveInClose(HWAVEIN device);
LUMO_MEDIA_API MMRESULT waveInPrepareHeader(HWAVEIN device, LPWAVEHDR header, UINT size);
LUMO_MEDIA_API MMRESULT waveInUnprepareHeader(HWAVEIN device, LPWAVEHDR header, UINT size);
LUMO_MEDIA_API MMRESULT waveInAddBuffer(HWAVEIN device, LPWAVEHDR header, UINT size);
LUMO_MEDIA_API MMRESULT waveInStart(HWAVEIN device);
// Returns a partly filled buffer to the caller; the rest stay queued.
LUMO_MEDIA_API MMRESULT waveInStop(HWAVEIN device);
// Stops and returns every queued buffer, marked done.
LUMO_MEDIA_API MMRESULT waveInReset(HWAVEIN device);
LUMO_MEDIA_API MMRESULT waveInGetErrorTextA(MMRESULT error, LPSTR text, UINT size);
