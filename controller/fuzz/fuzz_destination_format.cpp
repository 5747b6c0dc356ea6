// Client bitmap headers on an open camera: whatever header a client hands to CheckDestFormat, a
// header the controller accepts or describes with InitDestBIHeader must lay out exactly the
// pixel array that the next ConvertFrameToMovie and CaptureFromDevice write, and a header it
// describes must be one it accepts. Records set through LUMOCLR behind the controller's back
// must not make it write elsewhere.
//
// Input: a choice byte (bits 0-1 the camera), then
// operations, each an operation byte and its arguments: a 40-byte header to check, nothing to
// describe, a 72-byte format or a 48-byte source record for LUMOCLR, nothing to convert or
// capture. Raw frames are filled from the rest of the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "colour/lumoclr.h"
#include "controller/lumoplug.h"
#include "platform/base/registry.h"
#include "tests/support/fuzz_destination.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/fuzz_sanitizer_options.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_staged_module.h"

namespace {

using lumo::fuzz::FuzzInput;

constexpr int kMostOperations = 12;
// Each camera and the transport profile that opens it (device numbers follow the bus order).
constexpr DWORD kProfiles[] = {2, 3, 4, 5};

enum Operation : uint8_t {
  kCheck,
  kDescribe,
  kSetFormat,
  kSetSource,
  kConvert,
  kCapture,
  kOperationCount,
};

void SetUsbSetting(const char* name, DWORD value) {
  HKEY usb = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Orvik\\Lumo\\USB", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &usb, nullptr);
  RegSetValueExA(usb, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(usb);
}

void SelectProfile(DWORD profile) {
  static DWORD selected = ~DWORD{0};
  if (profile == selected) return;
  SetUsbSetting("selected device number", profile);
  selected = profile;
}

// The destination the controller holds, as the client allocates it.
std::vector<uint8_t> DestinationOfCurrentHeader() {
  BITMAPINFOHEADER header{};
  GetDestFormat(&header);
  return lumo::fuzz::DestinationFor(header);
}

// A raw frame of the size the colour separation renders from now.
std::vector<uint8_t> RawFrame(const FuzzInput& in) {
  CSVideoFormat format{};
  GetCSVideoFormat(&format);
  const int64_t samples = int64_t{format.FrameWidth} * format.FrameHeight;
  if (format.FrameWidth <= 0 || format.FrameHeight <= 0 || samples > (int64_t{1} << 24)) return {};
  std::vector<uint8_t> raw(static_cast<size_t>(samples) + 1);
  in.Fill(raw.data(), raw.size());
  return raw;
}

// A client's header where clients keep theirs: anywhere, not necessarily aligned.
class ClientHeader {
 public:
  explicit ClientHeader(const BITMAPINFOHEADER& header) {
    std::memcpy(bytes_ + 1, &header, sizeof header);
  }
  BITMAPINFOHEADER* get() { return reinterpret_cast<BITMAPINFOHEADER*>(bytes_ + 1); }
  BITMAPINFOHEADER value() const {
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes_ + 1, sizeof header);
    return header;
  }

 private:
  alignas(4) uint8_t bytes_[sizeof(BITMAPINFOHEADER) + 1];
};

void Check(FuzzInput& in) {
  const auto asked = in.Next<BITMAPINFOHEADER>();
  ClientHeader header(asked);
  if (CheckDestFormat(header.get()) != 1) return;
  // Only the control word in biClrImportant is consumed; the rest of the client's header stays.
  BITMAPINFOHEADER expected = asked;
  if ((asked.biClrImportant & 0x80000000u) != 0) expected.biClrImportant = 0;
  const BITMAPINFOHEADER kept = header.value();
  if (std::memcmp(&kept, &expected, sizeof kept) != 0) std::abort();
}

void Describe() {
  ClientHeader described(BITMAPINFOHEADER{});
  if (InitDestBIHeader(described.get()) != 1) std::abort();
  ClientHeader again(described.value());
  if (CheckDestFormat(again.get()) != 1) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::ScratchFolder();
  lumo::fuzz::KeepStagedModuleLoaded("LUMOPLUG/BUSXFER.DLL");
  // Device 0 an L1, 1 an S1, 2 an S2; the profile chosen names the channel to look for.
  setenv("LUMO_USB", "sim:L1,sim:S1,sim:S2", 1);
  setenv("LUMO_USB_PACE", "fast", 1);
  SetUsbSetting("auto scan", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const uint8_t choice = in.Byte();
  SelectProfile(kProfiles[choice & 3]);
  RECT picture{};
  // Frames read in this thread: the transport's reader thread has a fuzzer of its own.
  if (OpenPlugIn(&picture, 0) != 1) std::abort();
  for (int i = 0; i < kMostOperations && !in.empty(); ++i) {
    switch (in.Byte() % kOperationCount) {
      case kCheck:
        Check(in);
        break;
      case kDescribe:
        Describe();
        break;
      case kSetFormat: {
        CSVideoFormat format;
        in.Take(&format, sizeof format);
        SetCSVideoFormat(&format);
        break;
      }
      case kSetSource: {
        CSVideoSource source;
        in.Take(&source, sizeof source);
        SetCSVideoSource(&source);
        break;
      }
      case kConvert: {
        std::vector<uint8_t> destination = DestinationOfCurrentHeader();
        std::vector<uint8_t> raw = RawFrame(in);
        if (!raw.empty()) ConvertFrameToMovie(destination.data(), raw.data());
        break;
      }
      case kCapture: {
        std::vector<uint8_t> destination = DestinationOfCurrentHeader();
        CaptureFromDevice(destination.data());
        break;
      }
    }
  }
  if (ClosePlugIn() != 1) std::abort();
  return 0;
}
