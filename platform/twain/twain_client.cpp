/*
 * Forwards TWAIN triplets to the DSM_Entry found in TWAIN_32.DLL, under one application identity.
 * Manager passes a null destination and Source passes `source_`; the open, close and condition
 * calls are built on these two. The expected order is OpenManager, OpenSource, ProcessEvents,
 * CloseSource, CloseManager, and it is left to the caller. When the library or its entry is not
 * found, both routes answer TWRC_FAILURE.
 */
#include "platform/twain/twain_client.h"

#include <cstring>

#include "platform/twain/twain_codes.h"
#include "platform/ui/message.h"

namespace lumo::twain {

namespace {

void CopyName(TW_STR32 field, const char* text) {
  // The size comes from the type because `field` is a pointer here. At most 33 characters fit, and
  // strncpy writes no terminator when it fills them.
  std::strncpy(field, text, sizeof(TW_STR32) - 1);
  field[sizeof(TW_STR32) - 1] = '\0';
}

}  // namespace

TwainClient::TwainClient(HWND window) : window_(window) {
  library_ = LoadLibraryA("TWAIN_32.DLL");
  if (library_ != nullptr)
    entry_ = reinterpret_cast<DSMENTRYPROC>(GetProcAddress(library_, "DSM_Entry"));
  application_.Version = {1, 0, TWLG_USA, TWCY_USA, {}};
  application_.ProtocolMajor = 1;
  application_.ProtocolMinor = 6;
  application_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  CopyName(application_.Manufacturer, "Lumo");
  CopyName(application_.ProductFamily, "Lumo tools");
  CopyName(application_.ProductName, "Lumo TWAIN client");
}

TwainClient::~TwainClient() {
  if (library_ != nullptr) FreeLibrary(library_);
}

TW_UINT16 TwainClient::Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (entry_ == nullptr) return TWRC_FAILURE;
  return entry_(&application_, nullptr, dg, dat, msg, data);
}

TW_UINT16 TwainClient::Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (entry_ == nullptr) return TWRC_FAILURE;
  return entry_(&application_, &source_, dg, dat, msg, data);
}

TW_UINT16 TwainClient::OpenManager() {
  return Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_);
}

TW_UINT16 TwainClient::CloseManager() {
  return Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
}

TW_UINT16 TwainClient::OpenSource(const char* productName) {
  // Drops the Id and names of an earlier source, so the request carries nothing but the product
  // name.
  source_ = {};
  CopyName(source_.ProductName, productName);
  return Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
}

TW_UINT16 TwainClient::CloseSource() {
  return Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
}

TW_UINT16 TwainClient::ManagerCondition() {
  TW_STATUS status{};
  Manager(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

TW_UINT16 TwainClient::SourceCondition() {
  TW_STATUS status{};
  Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

std::vector<TW_UINT16> TwainClient::ProcessEvents() {
  std::vector<TW_UINT16> notifications;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Starting from MSG_NULL means any other value was filled in during the call.
    TW_EVENT event{&message, MSG_NULL};
    const TW_UINT16 result = Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    if (event.TWMessage != MSG_NULL) notifications.push_back(event.TWMessage);
    // A message the source took must not reach its window a second time.
    if (result != TWRC_DSEVENT) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return notifications;
}

}  // namespace lumo::twain
