/*
 * Answers the application's TWAIN calls and keeps the session's state between them. Apart from
 * events and the query without an origin, Entry hands calls to Control or Image, whose Reply
 * carries a return code and, on failure, a condition kept for a later DAT_STATUS. state_ starts at
 * 3; MSG_OPENDS makes it 4, MSG_ENABLEDS 5 and a picture announced through TransferReady 6, while
 * MSG_ENDXFER, MSG_DISABLEDS and MSG_CLOSEDS lead back to 5, 4 and 3. The window's pictures arrive
 * in transfer_image_, which the image calls read.
 */
#include "twain/data_source.h"

#include <cstring>
#include <initializer_list>

#include "platform/base/files.h"
#include "platform/base/handles.h"
#include "platform/ui/dialog.h"
#include "twain/capabilities.h"
#include "twain/image_transfers.h"
#include "twain/notify_application.h"
#include "twain/source_identity.h"

namespace lumo::twain {

namespace {

constexpr size_t kFileNameChars = 255;
constexpr DWORD kNoFileAttributes = 0xFFFFFFFF;
constexpr char kDefaultFileName[] = "~twn_tmp.bmp";

bool InStates(int state, std::initializer_list<int> accepted) {
  for (int s : accepted) {
    if (s == state) return true;
  }
  return false;
}

bool IsGet(TW_UINT16 msg) {
  return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
}

std::string DefaultTransferFile() {
  char folder[256] = {};
  const DWORD length = GetTempPathA(sizeof folder, folder);
  // GetTempPathA returns 0 on failure and the needed size when the buffer is too small, so only 1
  // to 255 means a path in folder. Otherwise the name starts empty and ends as a bare separator
  // and the file name.
  std::string name = length < sizeof folder ? std::string(folder, length) : std::string();
  if (name.empty() || (name.back() != '\\' && name.back() != '/')) name += '\\';
  return name + kDefaultFileName;
}

// The file exists as a file, or can be created (empty).
bool IsWritableFileName(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes != kNoFileAttributes) return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // CREATE_NEW fails rather than truncating a file that has appeared since the attributes were
  // read. The empty file it makes is left in place.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

template <typename T>
T* As(TW_MEMREF data) {
  return static_cast<T*>(data);
}

}  // namespace

DataSource::DataSource(std::unique_ptr<SourceWindow> window)
    : source_identity_(LoadSourceIdentity()), window_(std::move(window)) {}

DataSource::~DataSource() = default;

TW_UINT16 DataSource::Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data) {
  // The public manager on Linux asks the identity of every source it finds with no origin.
  if (origin == nullptr) {
    if (dg != DG_CONTROL || dat != DAT_IDENTITY || msg != MSG_GET || data == nullptr)
      return TWRC_FAILURE;
    return Identity(nullptr, msg, As<TW_IDENTITY>(data)).result;
  }
  // Id 0 means no application has opened the source, so any origin passes. After an open by Id 1,
  // a call from Id 2 fails here and leaves condition_ as it was.
  if (application_identity_.Id != 0 && origin->Id != application_identity_.Id) return TWRC_FAILURE;
  // Answered before condition_ is cleared, so the messages an application pumps between a failed
  // call and its DAT_STATUS do not wipe the reason.
  if (msg == MSG_PROCESSEVENT) return ProcessEvent(As<TW_EVENT>(data));
  // DAT_STATUS must still find the condition of the call before it.
  if (!(dg == DG_CONTROL && dat == DAT_STATUS)) condition_ = TWCC_SUCCESS;

  Reply reply = FailWith(TWCC_BADPROTOCOL);
  if (dg == DG_CONTROL) {
    reply = Control(origin, dat, msg, data);
  } else if (dg == DG_IMAGE) {
    reply = Image(dat, msg, data);
  }
  if (reply.result == TWRC_FAILURE) condition_ = reply.condition;
  return reply.result;
}

// IsDialogMessageA dispatches a message it takes, so TWRC_DSEVENT tells the application not to
// dispatch it again. Without a window every message is the application's own.
TW_UINT16 DataSource::ProcessEvent(TW_EVENT* event) {
  const HWND window = window_->handle();
  if (event == nullptr || event->pEvent == nullptr || window == nullptr) return TWRC_NOTDSEVENT;
  if (!IsDialogMessageA(window, static_cast<MSG*>(event->pEvent))) return TWRC_NOTDSEVENT;
  // No notice travels with the event: MSG_XFERREADY and MSG_CLOSEDSREQ go out through
  // NotifyApplication.
  event->TWMessage = MSG_NULL;
  return TWRC_DSEVENT;
}

Reply DataSource::Control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  const auto in = [this](std::initializer_list<int> states) { return InStates(state_, states); };
  switch (dat) {
    case DAT_IDENTITY:
      return Identity(origin, msg, As<TW_IDENTITY>(data));
    case DAT_USERINTERFACE:
      return UserInterface(msg, As<TW_USERINTERFACE>(data));
    case DAT_CAPABILITY:
      return NegotiateCapability(msg, As<TW_CAPABILITY>(data), &transfer_mechanism_,
                                 shared_memory_);
    case DAT_STATUS: {
      if (msg != MSG_GET) return FailWith(TWCC_BADPROTOCOL);
      auto* status = As<TW_STATUS>(data);
      if (status == nullptr) return FailWith(TWCC_BADVALUE);
      *status = {condition_, 0};
      // Reading the condition uses it up: a second DAT_STATUS in a row reports TWCC_SUCCESS.
      condition_ = TWCC_SUCCESS;
      return Succeed();
    }
    case DAT_PENDINGXFERS:
      return PendingTransfers(msg, As<TW_PENDINGXFERS>(data));
    case DAT_SETUPMEMXFER: {
      if (msg != MSG_GET) return FailWith(TWCC_BADPROTOCOL);
      if (!in({4, 5, 6})) return FailWith(TWCC_SEQERROR);
      auto* setup = As<TW_SETUPMEMXFER>(data);
      if (setup == nullptr) return FailWith(TWCC_BADVALUE);
      *setup = {kMinMemoryBuffer, kMaxMemoryBuffer, kPreferredMemoryBuffer};
      return Succeed();
    }
    case DAT_SETUPFILEXFER:
      return SetupFileTransfer(msg, As<TW_SETUPFILEXFER>(data));
    case DAT_ENTRYPOINT:
      return ManagerEntryPoint(msg, As<TW_ENTRYPOINT>(data));
    case DAT_XFERGROUP: {
      if (!IsGet(msg) && msg != MSG_RESET && msg != MSG_SET) return FailWith(TWCC_BADPROTOCOL);
      if (!in({4, 5, 6})) return FailWith(TWCC_SEQERROR);
      // A set succeeds without reading data; the group reported stays DG_IMAGE.
      if (msg == MSG_SET) return Succeed();
      if (data == nullptr) return FailWith(TWCC_BADVALUE);
      const TW_UINT32 group = DG_IMAGE;
      // data is untyped, and memcpy asks no alignment of it.
      std::memcpy(data, &group, sizeof group);
      return Succeed();
    }
    default:
      return FailWith(TWCC_BADPROTOCOL);
  }
}

Reply DataSource::Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity) {
  switch (msg) {
    case MSG_GET:
      if (identity == nullptr) return FailWith(TWCC_BADVALUE);
      *identity = source_identity_;
      // A TWAIN 2 party (the manager browsing, or an application that says so) learns that the
      // source takes the manager's entry point, which on Linux is its only way back.
      if (origin == nullptr || (origin->SupportedGroups & DF_APP2) != 0)
        identity->SupportedGroups |= DF_DS2;
      return Succeed();
    case MSG_OPENDS:
      if (state_ != 3) return FailWith(TWCC_SEQERROR);
      if (identity == nullptr) return FailWith(TWCC_BADVALUE);
      // origin is not null here: Entry lets a null one through for MSG_GET alone. From now on its
      // Id decides whose calls are answered.
      application_identity_ = *origin;
      // Kept as the caller passed it, because the notifications name the source by this identity.
      source_identity_ = *identity;
      state_ = 4;
      return Succeed();
    case MSG_CLOSEDS:
      // Also closes a source that is still enabled, without a MSG_DISABLEDS first.
      if (state_ < 4) return FailWith(TWCC_SEQERROR);
      application_identity_.Id = 0;
      CloseWindow();
      // The next manager to open the source tells its own entry, or none.
      manager_ = {};
      state_ = 3;
      return Succeed();
    default:
      return FailWith(TWCC_BADPROTOCOL);
  }
}

Reply DataSource::ManagerEntryPoint(TW_UINT16 msg, const TW_ENTRYPOINT* entry) {
  if (msg != MSG_SET) return FailWith(TWCC_BADPROTOCOL);
  // Given before MSG_OPENDS, for the whole session.
  if (state_ != 3) return FailWith(TWCC_SEQERROR);
  // A Size below the full structure would let the copy below read past the caller's block.
  if (entry == nullptr || entry->Size < sizeof(TW_ENTRYPOINT) || entry->DSM_Entry == nullptr)
    return FailWith(TWCC_BADVALUE);
  // Copied in place because shared_memory_ holds a pointer to manager_ and so sees the new entry
  // at once.
  std::memcpy(&manager_, entry, sizeof manager_);
  // A caller's longer structure is cut to the fields known here, and Size has to match what was
  // kept.
  manager_.Size = sizeof manager_;
  return Succeed();
}

// Leaves state_ alone; MSG_CLOSEDS sets it to 3 itself after this.
void DataSource::CloseWindow() {
  window_->Destroy();
  transfer_image_.Clear();
  memory_transfer_.Reset();
}

Reply DataSource::UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui) {
  switch (msg) {
    case MSG_ENABLEDS: {
      if (state_ != 4) return FailWith(TWCC_SEQERROR);
      if (ui == nullptr) return FailWith(TWCC_BADVALUE);
      // The window of an earlier enable lives on until MSG_CLOSEDS and serves again.
      HWND window = window_->handle();
      // Remembered for the end of this case, where a window that already existed is treated
      // differently when it cannot acquire.
      const bool created = window == nullptr;
      if (created) window = window_->Create(*this);
      if (window == nullptr) return FailWith(TWCC_LOWMEMORY);
      if (ui->ShowUI) {
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
      }
      // Set before acquiring, since TransferReady drops a picture announced below state 5. If one
      // is announced during the call, state_ is already 6 on return.
      state_ = 5;
      // A window that has just failed to start has asked to be closed already.
      if (!ui->ShowUI && acquires_without_ui_ && !window_->AcquireWithoutUser() && !created)
        CloseRequested();
      return Succeed();
    }
    case MSG_DISABLEDS:
      if (!InStates(state_, {5, 6, 7})) return FailWith(TWCC_SEQERROR);
      // Hidden whatever ShowUI says now: a disabled source shows no window, and takes none.
      if (window_->handle() != nullptr) ShowWindow(window_->handle(), SW_HIDE);
      window_->StopAcquiring();
      memory_transfer_.Reset();
      // The window and transfer_image_ survive until MSG_CLOSEDS, but a picture announced from now
      // on is ignored until the next enable.
      state_ = 4;
      return Succeed();
    default:
      return FailWith(TWCC_BADPROTOCOL);
  }
}

Reply DataSource::PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
  switch (msg) {
    case MSG_GET:
      if (!InStates(state_, {4, 5, 6, 7})) return FailWith(TWCC_SEQERROR);
      break;
    case MSG_ENDXFER:
      if (!InStates(state_, {6, 7})) return FailWith(TWCC_SEQERROR);
      break;
    case MSG_RESET:
      break;
    default:
      return FailWith(TWCC_BADPROTOCOL);
  }
  // Checked before anything changes, so a call without a structure leaves the state and a running
  // memory transfer as they were.
  if (pending == nullptr) return FailWith(TWCC_BADVALUE);
  // A transfer the application ends before its last call leaves the window usable again.
  if (msg != MSG_GET && InStates(state_, {6, 7})) window_->RestoreIdleLook();
  if (msg != MSG_GET) memory_transfer_.Reset();
  if (msg == MSG_ENDXFER) state_ = 5;
  // One picture is offered per announcement, so none ever waits behind it; after MSG_ENDXFER
  // another needs a new TransferReady.
  pending->Count = 0;
  return Succeed();
}

Reply DataSource::SetupFileTransfer(TW_UINT16 msg, TW_SETUPFILEXFER* setup) {
  if (!IsGet(msg) && msg != MSG_SET) return FailWith(TWCC_BADPROTOCOL);
  if (!InStates(state_, {4, 5, 6})) return FailWith(TWCC_SEQERROR);
  if (setup == nullptr) return FailWith(TWCC_BADVALUE);
  if (IsGet(msg)) {
    // Cut to 255 characters so that the copy below fits the field and leaves a zero at its end: a
    // 250-character folder ending in a separator and the 12-character name would make 262.
    transfer_file_ = DefaultTransferFile().substr(0, kFileNameChars);
    std::memset(setup->FileName, 0, sizeof setup->FileName);
    std::memcpy(setup->FileName, transfer_file_.data(), transfer_file_.size());
    setup->Format = TWFF_BMP;
    setup->VRefNum = 0;
    return Succeed();
  }
  // The field may come without a terminator, so the scan stops after 255 characters.
  transfer_file_.assign(setup->FileName, strnlen(setup->FileName, kFileNameChars));
  if (transfer_file_.empty() || !IsWritableFileName(transfer_file_)) return FailWith(TWCC_BADVALUE);
  return Succeed();
}

Reply DataSource::Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  const bool get = msg == MSG_GET;
  switch (dat) {
    case DAT_IMAGEINFO:
      if (!get) return FailWith(TWCC_BADPROTOCOL);
      if (!InStates(state_, {6, 7})) return FailWith(TWCC_SEQERROR);
      return DescribeImage(transfer_image_, As<TW_IMAGEINFO>(data));
    case DAT_IMAGELAYOUT: {
      // Accepted without reading data: a later get still reports the same fixed layout.
      if (msg == MSG_SET || msg == MSG_RESET) return Succeed();
      if (!IsGet(msg)) return FailWith(TWCC_BADPROTOCOL);
      auto* layout = As<TW_IMAGELAYOUT>(data);
      if (layout == nullptr) return FailWith(TWCC_BADVALUE);
      const TW_FIX32 edge{22, 33};
      *layout = {{edge, edge, edge, edge}, 1, 1, 1};
      return Succeed();
    }
    case DAT_IMAGEMEMXFER:
      return memory_transfer_.Next(msg, transfer_image_, *window_, As<TW_IMAGEMEMXFER>(data));
    case DAT_IMAGENATIVEXFER:
      if (!get) return FailWith(TWCC_BADPROTOCOL);
      if (!InStates(state_, {6, 7})) return FailWith(TWCC_SEQERROR);
      return TransferNative(transfer_image_, *window_, shared_memory_, As<TW_HANDLE>(data));
    case DAT_IMAGEFILEXFER:
      if (!get) return FailWith(TWCC_BADPROTOCOL);
      return TransferFile(transfer_image_, transfer_file_, *window_);
    case DAT_PALETTE8:
      // Spelled out instead of using IsGet, because MSG_GETCURRENT is refused here.
      if (msg != MSG_GET && msg != MSG_GETDEFAULT && msg != MSG_SET && msg != MSG_RESET)
        return FailWith(TWCC_BADPROTOCOL);
      if (!InStates(state_, {4, 5, 6})) return FailWith(TWCC_SEQERROR);
      if (!get) return Succeed();
      return DescribePalette(transfer_image_, As<TW_PALETTE8>(data));
    default:
      return FailWith(TWCC_BADPROTOCOL);
  }
}

// Called by the window once it has put a picture into transfer_image_; without one, or while the
// source is not enabled, nothing happens.
void DataSource::TransferReady() {
  // Only an enabled source may announce a picture.
  if (!InStates(state_, {5, 6, 7}) || !transfer_image_.exists()) return;
  // A strip transfer begun on an earlier picture must not carry on into this one.
  memory_transfer_.Reset();
  // Set before notifying, as the application may ask for the image from within the notification,
  // and DAT_IMAGEINFO and the native transfer need state 6.
  state_ = 6;
  NotifyApplication(manager_, &source_identity_, &application_identity_, MSG_XFERREADY);
}

void DataSource::CloseRequested() {
  // State 4 must pass: a window that fails inside Create asks to be closed before MSG_ENABLEDS has
  // set state 5. In state 3 no application is there to tell.
  if (state_ < 4) return;
  NotifyApplication(manager_, &source_identity_, &application_identity_, MSG_CLOSEDSREQ);
}

}  // namespace lumo::twain
