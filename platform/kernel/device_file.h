// A file opened on a device path: the user-mode side of the I/O manager. Opening sends
// IRP_MJ_CREATE with the file name, reads and writes become IRPs with memory descriptor lists,
// and the last reference sends IRP_MJ_CLEANUP and IRP_MJ_CLOSE.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/base/handles.h"
#include "platform/kernel/irp.h"

namespace lumo::kernel {

class DeviceFile : public base::HandleObject {
 public:
  // `path` is the text after "\\.\": "NAME" or "NAME\rest". Null with `*error` on failure.
  static std::shared_ptr<base::HandleObject> Open(std::string_view path, DWORD* error);

  DeviceFile(PDEVICE_OBJECT device, std::u16string fileName);
  ~DeviceFile() override;
  DeviceFile(const DeviceFile&) = delete;
  DeviceFile& operator=(const DeviceFile&) = delete;

  BOOL Read(void* buffer, DWORD toRead, DWORD* read) override;
  BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override;

 private:
  // Sends one request for this file and waits for it; the status, with the byte count.
  NTSTATUS Send(UCHAR major, void* buffer, ULONG length, ULONG_PTR* information);

  PDEVICE_OBJECT device_;  // the named device, referenced for the life of the file
  std::u16string fileName_;
  FILE_OBJECT file_{};
};

// The status of this thread's last request through a device file.
NTSTATUS LastFileStatus();

}  // namespace lumo::kernel
