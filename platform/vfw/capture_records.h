// The records exchanged with a capture window, in the platform's published 32-bit layouts. Their
// handle fields are 32 bits wide as in that layout; this layer has no driver channels or palettes
// to put there, so they read 0.
#pragma once

#include <cstddef>

#include "platform/ui/ui_types.h"

struct CAPDRIVERCAPS {
  UINT wDeviceIndex;
  BOOL fHasOverlay;
  BOOL fHasDlgVideoSource;
  BOOL fHasDlgVideoFormat;
  BOOL fHasDlgVideoDisplay;
  BOOL fCaptureInitialized;
  BOOL fDriverSuppliesPalettes;
  DWORD hVideoIn;
  DWORD hVideoOut;
  DWORD hVideoExtIn;
  DWORD hVideoExtOut;
};
static_assert(sizeof(CAPDRIVERCAPS) == 44);
static_assert(offsetof(CAPDRIVERCAPS, fCaptureInitialized) == 20);
static_assert(offsetof(CAPDRIVERCAPS, hVideoIn) == 28);

struct CAPSTATUS {
  UINT uiImageWidth;
  UINT uiImageHeight;
  BOOL fLiveWindow;
  BOOL fOverlayWindow;
  BOOL fScale;
  POINT ptScroll;
  BOOL fUsingDefaultPalette;
  BOOL fAudioHardware;
  BOOL fCapFileExists;
  DWORD dwCurrentVideoFrame;
  DWORD dwCurrentVideoFramesDropped;
  DWORD dwCurrentWaveSamples;
  DWORD dwCurrentTimeElapsedMS;
  DWORD hPalCurrent;
  BOOL fCapturingNow;
  DWORD dwReturn;
  UINT wNumVideoAllocated;
  UINT wNumAudioAllocated;
};
static_assert(sizeof(CAPSTATUS) == 76);
static_assert(offsetof(CAPSTATUS, ptScroll) == 20);
static_assert(offsetof(CAPSTATUS, dwCurrentVideoFrame) == 40);
static_assert(offsetof(CAPSTATUS, hPalCurrent) == 56);
static_assert(offsetof(CAPSTATUS, wNumAudioAllocated) == 72);

// One delivered frame as a frame callback sees it; lpData and the user fields hold pointers, so
// they are pointer-sized as in the published 64-bit layout.
struct VIDEOHDR {
  LPBYTE lpData;
  DWORD dwBufferLength;
  DWORD dwBytesUsed;
  DWORD dwTimeCaptured;  // milliseconds since the window connected its driver
  DWORD_PTR dwUser;
  DWORD dwFlags;
  DWORD_PTR dwReserved[4];
};
static_assert(sizeof(VIDEOHDR) == 72);
static_assert(offsetof(VIDEOHDR, dwUser) == 24);
static_assert(offsetof(VIDEOHDR, dwFlags) == 32);
static_assert(offsetof(VIDEOHDR, dwReserved) == 40);

constexpr DWORD VHDR_DONE = 0x00000001;
constexpr DWORD VHDR_KEYFRAME = 0x00000008;

using CAPVIDEOCALLBACK = LRESULT (*)(HWND window, VIDEOHDR* header);
