// The data source's TWAIN side beyond capabilities, in its fixed order: opened and enabled by
// the application, given a picture as the main window makes one (the grabbed file read back and
// cropped to the selection), then any sequence of transfer triplets, file-transfer setups and
// events, pictures taken again and raw triplets in any state. No triplet may fault or write
// past the application's structures and buffers; every failure leaves a condition code; a
// native transfer hands out a copy of the picture; a memory strip stays inside its buffer.
//
// Input: a choice byte (bit 0 ShowUI), a picture (u16 length and the file's bytes) with its
// selection (four int32), then operations, each an operation byte and its arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/memory.h"
#include "platform/base/module_info.h"
#include "platform/twain/twain_codes.h"
#include "platform/ui/message.h"
#include "tests/support/fuzz_input.h"
#include "tests/support/fuzz_sanitizer_options.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_staged_module.h"
#include "twain/captured_picture.h"
#include "twain/data_source.h"
#include "twain/fuzz/stand_in_window.h"
#include "twain/picture_crop.h"

namespace {

using lumo::fuzz::FuzzInput;
using lumo::twain::DataSource;
using lumo::twain::fuzz::StandInWindow;

constexpr int kMostOperations = 24;
constexpr size_t kMostPictureBytes = 0x10000;
constexpr TW_UINT32 kMostMemoryBuffer = 1 << 20;
constexpr uint8_t kNull = 0x01;

enum Operation : uint8_t {
  kImageInfo,
  kImageLayout,
  kMemoryTransfer,
  kNativeTransfer,
  kFileTransfer,
  kPalette,
  kSetupMemory,
  kSetupFile,
  kPendingTransfers,
  kTransferGroup,
  kEvent,
  kUserInterface,
  kNewPicture,
  kRawTriplet,
  kOperationCount,
};

// Messages an application's event loop passes on whose parameters are no pointers.
constexpr UINT kEventMessages[] = {WM_NULL,        WM_KEYDOWN,   WM_KEYUP,       WM_CHAR,
                                   WM_SYSKEYDOWN,  WM_SYSKEYUP,  WM_SYSCHAR,     WM_MOUSEMOVE,
                                   WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};
constexpr TW_UINT16 kMessages[] = {MSG_GET,   MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET,
                                   MSG_RESET, MSG_ENDXFER,    MSG_ENABLEDS,   MSG_DISABLEDS};

// Where file transfers may write; emptied after every input.
const std::filesystem::path& TransferFolder() {
  static const std::filesystem::path folder =
      std::filesystem::path(lumo::fuzz::ScratchFolder()) / "transfers";
  return folder;
}

class Session {
 public:
  explicit Session(FuzzInput& in) : in_(in) {
    application_.Id = 1;
    auto window = std::make_unique<StandInWindow>();
    window_ = window.get();
    source_ = std::make_unique<DataSource>(std::move(window));
  }

  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    const TW_UINT16 result = lumo::base::FailOnException(
        TWRC_FAILURE, [&] { return source_->Entry(&application_, dg, dat, msg, data); });
    if (result == TWRC_FAILURE && dat != DAT_STATUS) {
      // A failure always leaves the reason for DAT_STATUS.
      TW_STATUS status{};
      if (source_->Entry(&application_, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS ||
          status.ConditionCode == TWCC_SUCCESS) {
        std::abort();
      }
    }
    return result;
  }

  void OpenAndEnable(bool showUi) {
    TW_IDENTITY identity{};
    Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(showUi), 0, nullptr};
    Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }

  // The main window's part: the grabbed file read back, cropped to the selection, announced.
  void TakePicture() {
    std::vector<uint8_t> file(in_.Next<uint16_t>() % (kMostPictureBytes + 1));
    in_.Take(file.data(), file.size());
    lumo::twain::PictureRect selection;
    in_.Take(&selection, sizeof selection);
    const std::string path = (TransferFolder() / "~captemp.tmp").string();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fwrite(file.data(), 1, file.size(), out);
      std::fclose(out);
    }
    const lumo::twain::OwnedBlock picture = lumo::twain::ReadCapturedPicture(path);
    source_->transfer_image().Replace(lumo::twain::CropPicture(picture.get(), selection));
    source_->TransferReady();
  }

  void Operate() {
    const uint8_t op = in_.Byte();
    const bool null = (in_.Byte() & kNull) != 0;
    switch (op % kOperationCount) {
      case kImageInfo:
        Fill<TW_IMAGEINFO>(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, null);
        break;
      case kImageLayout:
        Fill<TW_IMAGELAYOUT>(DG_IMAGE, DAT_IMAGELAYOUT, Message(), null);
        break;
      case kMemoryTransfer:
        MemoryTransfer(null);
        break;
      case kNativeTransfer:
        NativeTransfer(null);
        break;
      case kFileTransfer:
        Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        break;
      case kPalette:
        Fill<TW_PALETTE8>(DG_IMAGE, DAT_PALETTE8, Message(), null);
        break;
      case kSetupMemory:
        Fill<TW_SETUPMEMXFER>(DG_CONTROL, DAT_SETUPMEMXFER, Message(), null);
        break;
      case kSetupFile:
        SetupFile(null);
        break;
      case kPendingTransfers:
        Fill<TW_PENDINGXFERS>(DG_CONTROL, DAT_PENDINGXFERS, Message(), null);
        break;
      case kTransferGroup:
        Fill<TW_UINT32>(DG_CONTROL, DAT_XFERGROUP, Message(), null);
        break;
      case kEvent:
        Event(null);
        break;
      case kUserInterface: {
        TW_USERINTERFACE ui{static_cast<TW_BOOL>(in_.Byte() & 1), 0, nullptr};
        Call(DG_CONTROL, DAT_USERINTERFACE, Message(), null ? nullptr : &ui);
        break;
      }
      case kNewPicture:
        TakePicture();
        break;
      case kRawTriplet:
        RawTriplet(null);
        break;
    }
  }

  void Close() {
    TW_IDENTITY identity{};
    Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
  }

 private:
  TW_UINT16 Message() { return kMessages[in_.Byte() % std::size(kMessages)]; }

  // A structure the source fills, exactly its size, as the application holds it.
  template <typename T>
  void Fill(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, bool null) {
    auto value = std::make_unique<T>();
    Call(dg, dat, msg, null ? nullptr : value.get());
  }

  void MemoryTransfer(bool null) {
    TW_IMAGEMEMXFER xfer{};
    xfer.Memory.Flags = in_.Next<TW_UINT32>();
    xfer.Memory.Length = in_.Next<TW_UINT32>();
    // The application's buffer is as long as it says; one that claims more than the source
    // takes is refused before anything is written.
    std::vector<uint8_t> buffer(xfer.Memory.Length <= kMostMemoryBuffer ? xfer.Memory.Length : 1);
    xfer.Memory.TheMem = (in_.Byte() & kNull) != 0 ? nullptr : buffer.data();
    if (Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, null ? nullptr : &xfer) != TWRC_SUCCESS) return;
    if (xfer.BytesWritten > xfer.Memory.Length ||
        uint64_t{xfer.Rows} * xfer.BytesPerRow != xfer.BytesWritten) {
      std::abort();
    }
  }

  void NativeTransfer(bool null) {
    TW_HANDLE handle = nullptr;
    if (Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, null ? nullptr : &handle) != TWRC_XFERDONE) {
      return;
    }
    const HGLOBAL image = source_->transfer_image().block();
    const size_t size = GlobalSize(image);
    if (GlobalSize(handle) != size) std::abort();
    const void* copy = GlobalLock(handle);
    const void* original = GlobalLock(image);
    if (std::memcmp(copy, original, size) != 0) std::abort();
    GlobalUnlock(image);
    GlobalUnlock(handle);
    GlobalFree(handle);
  }

  // A name in the transfer folder, its last part from the input: separators become '_', and
  // the rest of the field may be left without a terminator.
  void SetupFile(bool null) {
    TW_SETUPFILEXFER setup{};
    const std::string folder = TransferFolder().string() + "/";
    std::memcpy(setup.FileName, folder.data(), folder.size());
    const uint8_t leaf = in_.Byte();
    const size_t room = sizeof setup.FileName - folder.size();
    for (size_t i = 0; i < room && i < leaf; ++i) {
      char c = static_cast<char>(in_.Byte());
      if (c == '/' || c == '\\') c = '_';
      setup.FileName[folder.size() + i] = c;
    }
    setup.Format = in_.Next<TW_UINT16>();
    Call(DG_CONTROL, DAT_SETUPFILEXFER, Message(), null ? nullptr : &setup);
  }

  void Event(bool null) {
    MSG msg{};
    const uint8_t target = in_.Byte();
    msg.hwnd = target % 4 == 0   ? window_->handle()
               : target % 4 == 1 ? window_->control()
               : target % 4 == 2 ? nullptr
                                 : reinterpret_cast<HWND>(uintptr_t{in_.Next<uint16_t>()});
    msg.message = kEventMessages[in_.Byte() % std::size(kEventMessages)];
    msg.wParam = in_.Next<uint32_t>();
    msg.lParam = in_.Next<uint32_t>();
    TW_EVENT event{(in_.Byte() & kNull) != 0 ? nullptr : &msg, MSG_NULL};
    Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, null ? nullptr : &event);
  }

  // Any triplet, on a zeroed block larger than every structure of the protocol.
  void RawTriplet(bool null) {
    const auto dg = in_.Next<TW_UINT32>();
    const auto dat = in_.Next<TW_UINT16>();
    const auto msg = in_.Next<TW_UINT16>();
    // An event's message would be dispatched as the application gave it, pointers included.
    if (msg == MSG_PROCESSEVENT) return;
    std::vector<uint8_t> block(4096);
    Call(dg, dat, msg, null ? nullptr : block.data());
  }

  FuzzInput& in_;
  TW_IDENTITY application_{};
  StandInWindow* window_;  // owned by the source
  std::unique_ptr<DataSource> source_;
};

}  // namespace

// The data source's code is linked into this program, which is its module: its resources are
// the ones linked in with it.
extern "C" __attribute__((visibility("hidden"))) HMODULE LumoThisModule() {
  return LumoModuleFromAddress(reinterpret_cast<const void*>(&LumoThisModule));
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::ScratchFolder();
  // Each picture announced loads and frees the source manager.
  lumo::fuzz::KeepStagedModuleLoaded("TWAIN_32.DLL");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::filesystem::create_directories(TransferFolder());
  {
    FuzzInput in(data, size);
    const bool showUi = (in.Byte() & 1) != 0;
    Session session(in);
    session.OpenAndEnable(showUi);
    session.TakePicture();
    for (int i = 0; i < kMostOperations && !in.empty(); ++i) session.Operate();
    session.Close();
  }
  std::filesystem::remove_all(TransferFolder());
  return 0;
}
