// The bridge's 21 entries as the 16-bit capture driver reaches them, called in any order with
// any 16-bit integers, window handles and records, null or not, on a simulated LUMO-L1. No call
// may fault, leave a thunk prolog open or read or write outside the records and buffers it is
// given; the record calls into LUMOCLR answer 1, and without an open camera the thread
// permission and the dialogs are refused.
//
// Input: calls, each an entry byte (its index modulo 21) and the entry's arguments: int16
// integers and window handles, and for every pointer a byte whose bit 0 asks for null,
// followed by the record when there is one (40-byte header, 36-, 48- or 30-byte 16-bit record,
// 8-byte rectangle). A dialog's call adds one byte: bit 0 set answers it with OK, else Cancel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bridge/lumothnk.h"
#include "platform/base/message_box.h"
#include "platform/base/thunks.h"
#include "platform/ui/controls.h"
#include "platform/ui/message.h"
#include "platform/ui/responders.h"
#include "platform/ui/window.h"
#include "tests/support/fuzz_destination.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/fuzz_sanitizer_options.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_staged_module.h"

namespace {

using lumo::bridge::ThunkIndex;
using lumo::fuzz::FuzzInput;

constexpr int kMostCalls = 16;
constexpr uint8_t kNull = 0x01;

ThunkData16 g_thunk{};
int g_dialogAnswer = IDCANCEL;

template <typename Function>
Function* Entry(ThunkIndex index) {
  return reinterpret_cast<Function*>(g_thunk.table->entries[index]);
}
#define ENTRY(name) Entry<decltype(LUMOPLUG_##name)>(::lumo::bridge::k##name)

// Whoever answers the dialog answers it at once, as OK or Cancel.
void AnswerDialog(HWND dialog, void*) {
  if (IsWindow(dialog)) PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(g_dialogAnswer, BN_CLICKED), 0);
}

// A record of the 16-bit side, or null; the record as the caller's memory, exactly its size.
template <typename Record>
class Argument {
 public:
  explicit Argument(FuzzInput& in) : null_((in.Byte() & kNull) != 0) {
    if (!null_) in.Take(&record_, sizeof record_);
  }
  Record* get() { return null_ ? nullptr : &record_; }

 private:
  bool null_;
  Record record_{};
};

int32_t Dialog(FuzzInput& in, int32_t (*entry)(HWND16)) {
  const auto parent = in.Next<HWND16>();
  g_dialogAnswer = (in.Byte() & 1) != 0 ? IDOK : IDCANCEL;
  return entry(parent);
}

// One call; `open` follows whether the camera is open.
void Call(FuzzInput& in, bool& open) {
  const auto index = static_cast<ThunkIndex>(in.Byte() % lumo::bridge::kThunkEntryCount);
  int32_t result = 0;
  switch (index) {
    case lumo::bridge::kMultiThreadControl:
      result = ENTRY(MultiThreadControl)(in.Next<int16_t>());
      if (!open && result != 0) std::abort();
      break;
    case lumo::bridge::kGetHardwareInformation: {
      const auto size = in.Next<int16_t>();
      // A negative size is refused; the buffer it names is a byte long.
      const bool null = (in.Byte() & kNull) != 0;
      std::vector<char> text(null ? 0 : static_cast<size_t>(std::max<int16_t>(size, 1)));
      ENTRY(GetHardwareInformation)(null ? nullptr : text.data(), size);
      break;
    }
    case lumo::bridge::kGetCCDInformation: {
      const auto row = in.Next<int16_t>();
      Argument<SizeTableEntry16> entry(in);
      ENTRY(GetCCDInformation)(row, entry.get());
      break;
    }
    case lumo::bridge::kGetNumberOfVideoSize:
      ENTRY(GetNumberOfVideoSize)();
      break;
    case lumo::bridge::kRegisterSaveVideoFormat: {
      Argument<CSVideoFormat16> format(in);
      ENTRY(RegisterSaveVideoFormat)(format.get());
      break;
    }
    case lumo::bridge::kRegisterSaveVideoSource: {
      Argument<CSVideoSource16> source(in);
      ENTRY(RegisterSaveVideoSource)(source.get());
      break;
    }
    case lumo::bridge::kSetCSVideoSource: {
      Argument<CSVideoSource16> source(in);
      if (ENTRY(SetCSVideoSource)(source.get()) != 1) std::abort();
      break;
    }
    case lumo::bridge::kGetCSVideoSource: {
      Argument<CSVideoSource16> source(in);
      if (ENTRY(GetCSVideoSource)(source.get()) != 1) std::abort();
      break;
    }
    case lumo::bridge::kSetCSVideoFormat: {
      Argument<CSVideoFormat16> format(in);
      if (ENTRY(SetCSVideoFormat)(format.get()) != 1) std::abort();
      break;
    }
    case lumo::bridge::kGetCSVideoFormat: {
      Argument<CSVideoFormat16> format(in);
      if (ENTRY(GetCSVideoFormat)(format.get()) != 1) std::abort();
      break;
    }
    case lumo::bridge::kVideoFormatDialog:
      result = Dialog(in, ENTRY(VideoFormatDialog));
      if (!open && result != -1) std::abort();
      break;
    case lumo::bridge::kVideoSourceDialog:
      result = Dialog(in, ENTRY(VideoSourceDialog));
      if (!open && result != -1) std::abort();
      break;
    case lumo::bridge::kConfigDialog:
      Dialog(in, ENTRY(ConfigDialog));
      break;
    case lumo::bridge::kConfigRemove:
      ENTRY(ConfigRemove)();
      break;
    case lumo::bridge::kGetDestFormat: {
      Argument<BITMAPINFOHEADER> header(in);
      ENTRY(GetDestFormat)(header.get());
      break;
    }
    case lumo::bridge::kInitDestBIHeader: {
      Argument<BITMAPINFOHEADER> header(in);
      ENTRY(InitDestBIHeader)(header.get());
      break;
    }
    case lumo::bridge::kCheckDestFormat: {
      Argument<BITMAPINFOHEADER> header(in);
      ENTRY(CheckDestFormat)(header.get());
      break;
    }
    case lumo::bridge::kConfigInit:
      ENTRY(ConfigInit)();
      break;
    case lumo::bridge::kClosePlugIn:
      ENTRY(ClosePlugIn)();
      open = false;
      break;
    case lumo::bridge::kOpenPlugIn: {
      Argument<Rect16> rect(in);
      if (ENTRY(OpenPlugIn)(rect.get()) == 1) open = true;
      break;
    }
    case lumo::bridge::kCaptureFromDevice: {
      BITMAPINFOHEADER header{};
      ENTRY(GetDestFormat)(&header);
      std::vector<uint8_t> pixels = lumo::fuzz::DestinationFor(header);
      ENTRY(CaptureFromDevice)((in.Byte() & kNull) != 0 ? nullptr : pixels.data());
      break;
    }
    case lumo::bridge::kThunkEntryCount:
      break;
  }
  if (lumo::base::ThunkNesting() != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::ScratchFolder();
  setenv("LUMO_USB", "sim:L1", 1);
  setenv("LUMO_USB_PACE", "fast", 1);
  lumo::fuzz::KeepStagedModuleLoaded("LUMOPLUG/BUSXFER.DLL");
  if (ThunkConnect16(&g_thunk, lumo::bridge::kThunkDataName, lumo::bridge::kModule16,
                     lumo::bridge::kModule32, nullptr, DLL_PROCESS_ATTACH) == FALSE ||
      g_thunk.table->entryCount != lumo::bridge::kThunkEntryCount) {
    std::abort();
  }
  lumo::ui::SetModalDialogHandler(&AnswerDialog, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  bool open = false;
  for (int i = 0; i < kMostCalls && !in.empty(); ++i) Call(in, open);
  // The next input starts from a closed camera and no stored settings.
  ENTRY(ClosePlugIn)();
  ENTRY(ConfigRemove)();
  return 0;
}
