// The transport's one process-wide state: the selected device profile, the open driver channel,
// the settings, and in multi-thread mode the reader thread that keeps a frame ready ahead of the
// caller. The exports of the library are thin wrappers around one instance.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/cs_video_format.h"
#include "common/device_profile.h"
#include "transport/capture_request.h"
#include "transport/critical_section.h"
#include "transport/frame_reader.h"
#include "transport/frame_timing.h"
#include "transport/profile_loader.h"
#include "transport/status_window.h"

namespace lumo::transport {

// Requests of TransDLLSystemInformation.
enum SystemRequest : int32_t {
  kSetMultiThreadPermission = 1,
  kGetMultiThreadMode = 2,
  kSetLanguageFlag = 3,
  kGetLanguageFlag = 4,
  kSetControllerFlag = 16,
  kSetParentWindow = 17,
  kGetKeyByte = 0x8001,
  kGetTimingLine = 0xF001,
  kSetTimingDisplay = 0xF002,
};

constexpr size_t kFrameBufferSize = 0x190000;

class Transport {
 public:
  // Takes the language flag from the user's locale.
  explicit Transport(StringLoader strings);
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // 1 with a channel open and `record` filled; 0 when no camera answers.
  int32_t Open(DeviceProfile* record);
  int32_t Close();
  // 1 only for a frame read in the calling thread with every read succeeding.
  int32_t GetFrame(uint8_t* frame, const CSVideoFormat* format, int32_t shutter, int32_t gain);
  // Copies the display name into `name` (64 bytes); the characters copied.
  int32_t DisplayName(char* name) const;
  // Shows the version box from `resources`, owned by the window of the last request 17, and
  // forgets that window.
  int32_t Setting(HINSTANCE resources);
  int32_t HardwareInformation(char* text, int32_t length) const;
  int32_t SystemInformation(int32_t request, void* data);

 private:
  enum ReaderState : int { kNoReader = 0, kIdle = 1, kCapturing = 2, kStopRequested = 9 };
  struct RegionRelease {
    void operator()(uint8_t* region) const;
  };

  bool OpenChannelAndProfile(DeviceProfile& record);
  // The packet-size query, the mode and the reader.
  bool CompleteOpen();
  bool OpenFirstChannel(DeviceProfile& record, bool autoScan, bool selectedValid);
  bool TryChannel(int device);
  void UseProfile(int index, DeviceProfile& record);
  bool QueryPacketSize();
  // The status window exists exactly while the timing is shown in the caller's thread.
  void MatchStatusWindow();
  void StartReader();
  void StopReader();

  // Bytes behind the image that a ready frame brings along.
  uint32_t CopiedTrailer() const;
  bool FitsFrameBuffer(uint32_t imageBytes) const;
  int32_t CaptureWithReader(uint8_t* frame, uint32_t imageBytes, const CaptureRequest& request);
  // Commands and reads one frame into `destination`, then times it and handles the camera's key.
  // Runs under `section_`.
  bool CaptureInto(uint8_t* destination, uint32_t imageBytes, const CaptureRequest& request);
  static DWORD ReaderMain(LPVOID self);
  void ReaderLoop();

  const StringLoader strings_;
  bool japanese_ = false;
  int32_t multiThreadPermission_ = 1;
  int32_t controllerFlag_ = 0;  // kept for the controller; nothing reads it
  int32_t parentWindow_ = 0;

  // Settings read at every open.
  DWORD keyDisable_ = 1;
  std::atomic<DWORD> showKeyState_{0};
  std::atomic<bool> multiThread_{false};

  int profileIndex_ = -1;
  TransportProfile profile_;
  HANDLE channel_ = INVALID_HANDLE_VALUE;
  char devicePath_[kPathFormatSize] = "";
  ChannelPackets packets_;
  std::atomic<uint8_t> lastKey_{0};
  FrameTiming timing_;
  char statusText_[kTimingLineSize] = "";
  StatusWindow statusWindow_;  // only the caller's threads touch it

  // Multi-thread mode. `section_` covers the capture request, the destination, the frame
  // buffer's contents and the ready count; the reader holds it for a whole write-and-read cycle.
  CriticalSection section_;
  HANDLE readerThread_ = nullptr;
  std::atomic<int> readerState_{kNoReader};
  std::unique_ptr<uint8_t, RegionRelease> frameBuffer_;
  CaptureRequest request_;
  uint8_t* destination_ = nullptr;
  std::atomic<int> readyCount_{0};
};

}  // namespace lumo::transport
