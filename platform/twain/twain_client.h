// The application side of TWAIN for our tools and tests: the source manager loaded by name, one
// application identity, one open source, and an event loop that hands back notifications.
#pragma once

#include <vector>

#include "platform/base/modules.h"
#include "platform/twain/twain_types.h"
#include "platform/ui/ui_types.h"

namespace lumo::twain {

class TwainClient {
 public:
  // Loads TWAIN_32.DLL; `window` receives the manager's wake-up messages.
  explicit TwainClient(HWND window);
  ~TwainClient();
  TwainClient(const TwainClient&) = delete;
  TwainClient& operator=(const TwainClient&) = delete;

  bool loaded() const { return entry_ != nullptr; }
  TW_IDENTITY& application() { return application_; }
  TW_IDENTITY& source() { return source_; }

  // A triplet for the manager itself, and one routed to the open source.
  TW_UINT16 Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  TW_UINT16 OpenManager();
  TW_UINT16 CloseManager();
  // An empty product name opens the default source.
  TW_UINT16 OpenSource(const char* productName);
  TW_UINT16 CloseSource();
  // The condition code of the manager, or of the open source.
  TW_UINT16 ManagerCondition();
  TW_UINT16 SourceCondition();

  // Passes every queued message of the calling thread through the source (dispatching those it
  // does not take) and returns the notifications it handed out.
  std::vector<TW_UINT16> ProcessEvents();

 private:
  HMODULE library_ = nullptr;
  DSMENTRYPROC entry_ = nullptr;
  HWND window_;
  TW_IDENTITY application_{};
  TW_IDENTITY source_{};
};

}  // namespace lumo::twain
