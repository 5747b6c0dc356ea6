/*
 * Opens a device by its link name and turns file operations into I/O request packets for the
 * driver stack. Open sends a create request, Read and Write send theirs, and the destructor sends
 * cleanup and then close; all of them go through Send, which waits for completion. Open, Read and
 * Write record the driver's status per thread for LastFileStatus, and failures are also translated
 * to Win32 error codes.
 */
#include "platform/kernel/device_file.h"

#include "platform/base/last_error.h"
#include "platform/kernel/irp_packet.h"
#include "platform/kernel/object_directory.h"
#include "platform/kernel/status_errors.h"
#include "platform/kernel/synchronous_request.h"

namespace lumo::kernel {
namespace {

// Requests sent by the destructor do not change it, so closing a file keeps the status of the last
// open, read or write.
thread_local NTSTATUS t_lastStatus = STATUS_SUCCESS;

constexpr ULONG kFileOpen = 1;  // the create disposition "open an existing file"

std::u16string Widen(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  // Going through unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (char c : text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return wide;
}

BOOL Report(NTSTATUS status, ULONG_PTR information, DWORD* count) {
  t_lastStatus = status;
  // The count is stored on failure too, while the last error is touched only on failure.
  if (count != nullptr) *count = static_cast<DWORD>(information);
  if (NT_SUCCESS(status)) return TRUE;
  SetLastError(Win32ErrorFromStatus(status));
  return FALSE;
}

}  // namespace

NTSTATUS LastFileStatus() { return t_lastStatus; }

std::shared_ptr<base::HandleObject> DeviceFile::Open(std::string_view path, DWORD* error) {
  // "cam\sub" gives the name "cam" and the rest "\sub", backslash included; without a backslash
  // the rest is empty.
  const size_t separator = path.find('\\');
  const std::string_view name = path.substr(0, separator);
  const std::string_view rest = separator == std::string_view::npos ? "" : path.substr(separator);
  PDEVICE_OBJECT device = ReferenceDeviceByLink(u"\\DosDevices\\" + Widen(name));
  if (device == nullptr) {
    t_lastStatus = STATUS_OBJECT_NAME_NOT_FOUND;
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  // The file takes over the device reference, and its destructor drops it even when the create
  // request fails below.
  auto file = std::make_shared<DeviceFile>(device, Widen(rest));
  ULONG_PTR information = 0;
  const NTSTATUS status = file->Send(IRP_MJ_CREATE, nullptr, 0, &information);
  t_lastStatus = status;
  if (!NT_SUCCESS(status)) {
    file->file_.DeviceObject = nullptr;  // never opened: nothing to clean up or close
    *error = Win32ErrorFromStatus(status);
    return nullptr;
  }
  return file;
}

DeviceFile::DeviceFile(PDEVICE_OBJECT device, std::u16string fileName)
    : device_(device), fileName_(std::move(fileName)) {
  file_.Type = 5;
  file_.Size = sizeof(FILE_OBJECT);
  file_.DeviceObject = device;
  // The driver sees fileName_'s own storage, so that string must not change while the file lives.
  // Lengths are in bytes: "\sub" is 4 characters, hence 8.
  file_.FileName.Buffer = fileName_.data();
  file_.FileName.Length = static_cast<USHORT>(fileName_.size() * sizeof(WCHAR));
  file_.FileName.MaximumLength = file_.FileName.Length;
}

DeviceFile::~DeviceFile() {
  if (file_.DeviceObject != nullptr) {
    ULONG_PTR information = 0;
    Send(IRP_MJ_CLEANUP, nullptr, 0, &information);
    Send(IRP_MJ_CLOSE, nullptr, 0, &information);
  }
  // Comes last, because Send still uses device_ for the two requests above.
  DereferenceDevice(device_);
}

BOOL DeviceFile::Read(void* buffer, DWORD toRead, DWORD* read) {
  ULONG_PTR information = 0;
  const NTSTATUS status = buffer == nullptr && toRead > 0
                              ? STATUS_INVALID_PARAMETER
                              : Send(IRP_MJ_READ, buffer, toRead, &information);
  return Report(status, information, read);
}

// Direct I/O hands the writer's own buffer to the driver, which may answer into it.
BOOL DeviceFile::Write(const void* buffer, DWORD toWrite, DWORD* written) {
  ULONG_PTR information = 0;
  const NTSTATUS status =
      buffer == nullptr && toWrite > 0
          ? STATUS_INVALID_PARAMETER
          : Send(IRP_MJ_WRITE, const_cast<void*>(buffer), toWrite, &information);
  return Report(status, information, written);
}

NTSTATUS DeviceFile::Send(UCHAR major, void* buffer, ULONG length, ULONG_PTR* information) {
  *information = 0;
  // Requests enter at the top of the device stack, and that device's StackSize gives the packet a
  // stack location for each driver below.
  PDEVICE_OBJECT target = IoGetAttachedDevice(device_);
  PIRP irp = IoAllocateIrp(target->StackSize, FALSE);
  if (irp == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  irp->UserBuffer = buffer;
  irp->RequestorMode = UserMode;
  // The packet points at this object and the caller's buffer, so both must stay valid until
  // CallAndWait returns.
  irp->Tail.Overlay.OriginalFileObject = &file_;
  PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
  next->MajorFunction = major;
  next->FileObject = &file_;
  if (major == IRP_MJ_CREATE) {
    // The disposition sits in the top 8 bits of Options, giving 0x01000000 with no option bits
    // set.
    next->Parameters.Create.Options = kFileOpen << 24;
  } else if (major == IRP_MJ_READ || major == IRP_MJ_WRITE) {
    next->Parameters.Read.Length = length;  // Write has the same layout
    // An empty transfer gets no MDL, so a direct I/O driver must expect a null MdlAddress when the
    // length is 0.
    if (length > 0 && (target->Flags & DO_DIRECT_IO) != 0) {
      PMDL mdl = IrpMdl(irp);
      mdl->Size = sizeof(MDL);
      mdl->MdlFlags = MDL_PAGES_LOCKED;
      mdl->StartVa = buffer;
      mdl->ByteCount = length;
      irp->MdlAddress = mdl;
    }
  }
  return CallAndWait(target, irp, information);
}

}  // namespace lumo::kernel
