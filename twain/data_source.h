// The data source's TWAIN side: its identity, the states 3 to 7, every triplet DS_Entry answers,
// and the notifications the main window raises through it.
#pragma once

#include <memory>
#include <string>

#include "platform/twain/twain_types.h"
#include "twain/memory_transfer.h"
#include "twain/prepared_image.h"
#include "twain/reply.h"
#include "twain/shared_memory.h"
#include "twain/source_window.h"

namespace lumo::twain {

class DataSource : public SourceWindowEvents {
 public:
  explicit DataSource(std::unique_ptr<SourceWindow> window);
  ~DataSource() override;
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  TW_UINT16 Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  int state() const { return state_; }
  // The main window exists: from MSG_ENABLEDS on until MSG_CLOSEDS.
  bool has_window() const { return window_->handle() != nullptr; }
  // Destroys the main window and forgets the picture, as MSG_CLOSEDS does.
  void CloseWindow();
  // Whether MSG_ENABLEDS with ShowUI FALSE takes a picture by itself: for an application that
  // never pumps, whose hidden window no user could ever work.
  void set_acquires_without_ui(bool acquires) { acquires_without_ui_ = acquires; }

  PreparedImage& transfer_image() override { return transfer_image_; }
  void TransferReady() override;
  void CloseRequested() override;

 private:
  Reply Control(TW_IDENTITY* origin, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  Reply Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  Reply Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
  Reply ManagerEntryPoint(TW_UINT16 msg, const TW_ENTRYPOINT* entry);
  Reply UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui);
  Reply PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
  Reply SetupFileTransfer(TW_UINT16 msg, TW_SETUPFILEXFER* setup);
  TW_UINT16 ProcessEvent(TW_EVENT* event);

  int state_ = 3;
  TW_UINT16 condition_ = 0;
  TW_IDENTITY source_identity_;
  TW_IDENTITY application_identity_{};
  // A TWAIN 2 manager's entry point, all null without one.
  TW_ENTRYPOINT manager_{};
  SharedMemory shared_memory_{&manager_};
  std::unique_ptr<SourceWindow> window_;
  bool acquires_without_ui_ = false;
  TW_UINT32 transfer_mechanism_ = 0;
  std::string transfer_file_;
  PreparedImage transfer_image_;
  MemoryTransfer memory_transfer_;
};

}  // namespace lumo::twain
