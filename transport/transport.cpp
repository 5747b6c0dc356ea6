#include "transport/transport.h"

#include <strings.h>

#include <cstring>

#include "platform/base/clock.h"
#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/base/locale.h"
#include "platform/base/memory.h"
#include "platform/ui/window.h"
#include "transport/device_channel.h"
#include "transport/hardware_report.h"
#include "transport/transport_strings.h"
#include "transport/usb_settings.h"
#include "transport/version_box.h"

namespace lumo::transport {
namespace {

// The profiles in the order the scan tries them.
constexpr int kScanOrder[] = {2, 4, 5, 3, 0, 1};
constexpr int kFakeQvgaProfile = 5;
constexpr int kDisplayNameSize = 64;

bool UserLanguageIsJapanese() {
  char language[16] = "";
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVLANGNAME, language, sizeof language) == 0) {
    return false;
  }
  return strcasecmp(language, "jpn") == 0;
}

int32_t ReadInt32(const void* data) {
  int32_t value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

void WriteInt32(void* data, int32_t value) { std::memcpy(data, &value, sizeof value); }

}  // namespace

Transport::Transport(StringLoader strings)
    : strings_(strings), japanese_(UserLanguageIsJapanese()) {}

Transport::~Transport() { Close(); }

int32_t Transport::Open(DeviceProfile* record) {
  if (record == nullptr) return 0;
  if (!OpenChannelAndProfile(*record) || !CompleteOpen()) {
    // Also stops a reader of an earlier open whose channel stopped answering: the caller
    // unloads the library after a failed open.
    Close();
    return 0;
  }
  MatchStatusWindow();
  return 1;
}

void Transport::MatchStatusWindow() {
  // The reader only formats the line; a window shows it for frames read in the caller's thread.
  // Another open keeps the window it already has.
  if (showKeyState_ != 0 && !multiThread_) {
    statusWindow_.Create();
  } else {
    statusWindow_.Destroy();
  }
}

bool Transport::OpenChannelAndProfile(DeviceProfile& record) {
  if (channel_ != INVALID_HANDLE_VALUE) {
    // The channel stays with the profile it was opened with, which a scan may have chosen. A
    // reader of the earlier open reads the profile index.
    SectionLock lock(section_);
    UseProfile(profileIndex_, record);
    return true;
  }
  // Without a channel there is no reader, so the scan needs no lock.
  const bool autoScan = ReadUsbSetting(kAutoScan) == 1;
  const DWORD selected = ReadUsbSetting(kSelectedDeviceNumber);
  const bool selectedValid = selected < static_cast<DWORD>(kProfileCount);
  if (selectedValid) UseProfile(static_cast<int>(selected), record);
  return OpenFirstChannel(record, autoScan, selectedValid);
}

bool Transport::CompleteOpen() {
  const DWORD keyDisable = ReadUsbSetting(kKeyDisable);
  const DWORD showKeyState = ReadUsbSetting(kShowKeyState);
  const bool multiThread = multiThreadPermission_ == 1 && ReadUsbSetting(kTransMode) == 1;

  // A reader of an earlier open may be running beside this.
  SectionLock lock(section_);
  keyDisable_ = keyDisable;
  showKeyState_ = showKeyState;
  if (!QueryPacketSize()) return false;
  multiThread_ = multiThread;
  if (multiThread_ && readerThread_ == nullptr) StartReader();
  std::memset(statusText_, 0, sizeof statusText_);
  if (showKeyState_ != 0) timing_.Restart(timeGetTime());
  return true;
}

bool Transport::OpenFirstChannel(DeviceProfile& record, bool autoScan, bool selectedValid) {
  if (autoScan) {
    const bool withFakeQvga = ReadUsbSetting(kLeaveOutFakeQvga) != 0;
    for (int device = 0; device < kDeviceNumberCount; ++device) {
      for (int profile : kScanOrder) {
        if (profile == kFakeQvgaProfile && !withFakeQvga) continue;
        UseProfile(profile, record);
        if (TryChannel(device)) return true;
      }
    }
    return false;
  }
  if (!selectedValid) return false;
  for (int device = 0; device < kDeviceNumberCount; ++device) {
    if (TryChannel(device)) return true;
  }
  return false;
}

bool Transport::TryChannel(int device) {
  char path[kPathFormatSize];
  FormatDevicePath(profile_.pathFormat, device, path, sizeof path);
  const HANDLE channel = OpenChannel(path);
  if (channel == INVALID_HANDLE_VALUE) return false;
  channel_ = channel;
  std::memcpy(devicePath_, path, sizeof devicePath_);
  return true;
}

void Transport::UseProfile(int index, DeviceProfile& record) {
  LoadProfile(index, strings_, record, profile_);
  profileIndex_ = index;
}

bool Transport::QueryPacketSize() {
  TransportCommand query{};
  query.Opcode = kTransportOpcodeQuery;
  DWORD written = 0;
  // The driver answers inside the block it was given.
  if (!WriteFile(channel_, &query, sizeof query, &written, nullptr)) return false;
  packets_.packetSize = query.Shutter;
  packets_.wholeFrame = query.Gain != 0;
  // Without a packet size no frame could be read.
  return packets_.packetSize != 0;
}

void Transport::RegionRelease::operator()(uint8_t* region) const {
  VirtualFree(region, 0, MEM_RELEASE);
}

void Transport::StartReader() {
  frameBuffer_.reset(static_cast<uint8_t*>(VirtualAlloc(
      nullptr, kFrameBufferSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE | PAGE_NOCACHE)));
  if (frameBuffer_ == nullptr) {
    multiThread_ = false;
    return;
  }
  destination_ = frameBuffer_.get();
  request_ = CaptureRequest{};
  readyCount_ = 0;
  // The reader counts as started from here, so a close that comes before the thread first runs
  // still waits for it.
  readerState_ = kIdle;
  readerThread_ = CreateThread(nullptr, 0, &Transport::ReaderMain, this, 0, nullptr);
  if (readerThread_ == nullptr) {
    readerState_ = kNoReader;
    frameBuffer_.reset();
    destination_ = nullptr;
    multiThread_ = false;
    return;
  }
  SetThreadPriority(readerThread_, THREAD_PRIORITY_TIME_CRITICAL);
}

void Transport::StopReader() {
  if (readerThread_ == nullptr) return;
  {
    SectionLock lock(section_);
    readerState_ = kStopRequested;
  }
  // Waiting for the thread itself, not only its state, so none of its code still runs when the
  // library is unloaded after close.
  WaitForSingleObject(readerThread_, INFINITE);
  CloseHandle(readerThread_);
  readerThread_ = nullptr;
}

int32_t Transport::Close() {
  StopReader();
  SectionLock lock(section_);
  if (channel_ != INVALID_HANDLE_VALUE) CloseHandle(channel_);
  channel_ = INVALID_HANDLE_VALUE;
  frameBuffer_.reset();
  destination_ = nullptr;
  readyCount_ = 0;
  std::memset(statusText_, 0, sizeof statusText_);
  multiThread_ = false;
  statusWindow_.Destroy();
  return 1;
}

int32_t Transport::DisplayName(char* name) const {
  if (name == nullptr) return 0;
  return strings_(japanese_ ? kDisplayNameJapaneseId : kDisplayNameId, name, kDisplayNameSize);
}

int32_t Transport::Setting(HINSTANCE resources) {
  // Forgotten whatever the box does. Window handles fit in the request's 32 bits.
  const auto owner =
      reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(parentWindow_)));
  parentWindow_ = 0;
  // A window that has gone since it was given owns nothing; the box still shows.
  const INT_PTR result =
      ShowVersionBox(resources, IsWindow(owner) ? owner : nullptr, strings_, japanese_);
  return static_cast<int32_t>(result);
}

int32_t Transport::HardwareInformation(char* text, int32_t length) const {
  HardwareFacts facts;
  facts.devicePath = devicePath_;
  facts.packetSize = packets_.packetSize;
  facts.multiThread = multiThread_;
  facts.keyResetDisabled = keyDisable_ != 0;
  facts.mmx = ProcessorHasMmx();
  return WriteHardwareReport(facts, text, length) ? 1 : 0;
}

int32_t Transport::SystemInformation(int32_t request, void* data) {
  if (data == nullptr) return 0;
  switch (request) {
    case kSetMultiThreadPermission:
      multiThreadPermission_ = ReadInt32(data);
      return 1;
    case kGetMultiThreadMode:
      WriteInt32(data, multiThread_ ? 1 : 0);
      return 1;
    case kSetLanguageFlag:
      japanese_ = ReadInt32(data) != 0;
      return 1;
    case kGetLanguageFlag:
      WriteInt32(data, japanese_ ? 1 : 0);
      return 1;
    case kSetControllerFlag:
      controllerFlag_ = ReadInt32(data);
      return 1;
    case kSetParentWindow:
      parentWindow_ = ReadInt32(data);
      return 1;
    case kGetKeyByte:
      *static_cast<uint8_t*>(data) = keyDisable_ == 1 ? 0 : lastKey_.load();
      return 1;
    case kGetTimingLine: {
      SectionLock lock(section_);
      std::memcpy(data, statusText_, std::strlen(statusText_) + 1);
      return 1;
    }
    case kSetTimingDisplay: {
      SectionLock lock(section_);
      showKeyState_ = ReadInt32(data) != 0 ? 1 : 0;
      timing_.Restart(timeGetTime());
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace lumo::transport
