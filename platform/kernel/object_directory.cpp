// One lock covers the names, the links, the stacks and the reference counts: these change only
// when devices come and go and when files open and close.
#include "platform/kernel/object_directory.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/kernel/irp.h"

// Owned by its device object and freed with it, which also frees the memory that DeviceExtension
// points to.
struct DeviceObjectRecord {
  std::u16string name;  // folded; empty for an unnamed device
  bool deleted = false;
  // The device directly below in the stack, the reverse of that device's AttachedDevice; attaching
  // and detaching change both under the lock.
  PDEVICE_OBJECT attachedTo = nullptr;
  std::unique_ptr<unsigned char[]> extension;
};

namespace lumo::kernel {
namespace {

struct Link {
  std::u16string name;    // as created, "\DosDevices\LUMODRV0"
  std::u16string target;  // folded
};

struct Directory {
  std::mutex mutex;
  // The pointers are not owned. IoDeleteDevice erases the entry before it drops the creation's
  // reference, so a freed device is never found here.
  std::map<std::u16string, PDEVICE_OBJECT> devices;
  std::map<std::u16string, Link> links;  // by folded name
};

Directory& TheDirectory() {
  static Directory* directory = new Directory;
  return *directory;
}

constexpr std::u16string_view kDosDevices = u"\\dosdevices\\";
constexpr std::u16string_view kDosDevicesShort = u"\\??\\";

// "\??\NAME" is the same link as "\DosDevices\NAME".
std::u16string LinkKey(std::u16string_view link) {
  std::u16string folded = FoldName(link);
  if (folded.starts_with(kDosDevicesShort)) {
    folded = std::u16string(kDosDevices) + folded.substr(kDosDevicesShort.size());
  }
  return folded;
}

// The caller holds the directory lock, and no reference to the device may remain.
void FreeDeviceLocked(PDEVICE_OBJECT device) {
  delete device->DeviceObjectExtension;
  delete device;
}

// The default entry for each major function. It completes the IRP itself, so it returns the
// constant and does not read the status back from a packet that may be gone.
NTSTATUS RefuseRequest(PDEVICE_OBJECT, PIRP irp) {
  irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
  irp->IoStatus.Information = 0;
  IoCompleteRequest(irp, IO_NO_INCREMENT);
  return STATUS_INVALID_DEVICE_REQUEST;
}

}  // namespace

// Folds only the ASCII letters A to Z; other characters must match exactly.
std::u16string FoldName(std::u16string_view name) {
  std::u16string folded(name);
  for (char16_t& c : folded) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return folded;
}

// Length counts bytes, so 16 bytes give 8 characters. Null text gives an empty view, which
// IoCreateDevice treats as no name. The view borrows the caller's buffer.
std::u16string_view View(PCUNICODE_STRING text) {
  if (text == nullptr || text->Buffer == nullptr) return {};
  return {text->Buffer, static_cast<size_t>(text->Length / sizeof(WCHAR))};
}

// Resolves in two steps, link to target name and then name to device. A link may exist while its
// device does not, and that also gives null.
PDEVICE_OBJECT ReferenceDeviceByLink(std::u16string_view link) {
  Directory& directory = TheDirectory();
  std::lock_guard lock(directory.mutex);
  auto target = directory.links.find(LinkKey(link));
  if (target == directory.links.end()) return nullptr;
  auto device = directory.devices.find(target->second.target);
  if (device == directory.devices.end()) return nullptr;
  // Counted under the same lock as the lookup, so IoDeleteDevice cannot free the device in
  // between. The caller owes one DereferenceDevice.
  ++device->second->ReferenceCount;
  return device->second;
}

std::vector<std::pair<std::u16string, std::u16string>> DosDeviceLinks() {
  Directory& directory = TheDirectory();
  std::lock_guard lock(directory.mutex);
  std::vector<std::pair<std::u16string, std::u16string>> links;
  for (const auto& [key, link] : directory.links) {
    if (!key.starts_with(kDosDevices)) continue;
    // The given name may be the short form; the key is always the long one.
    const size_t prefix = FoldName(link.name).starts_with(kDosDevicesShort)
                              ? kDosDevicesShort.size()
                              : kDosDevices.size();
    links.emplace_back(link.name.substr(prefix), link.target);
  }
  return links;
}

// The device must already be kept alive by someone else, since the lock alone does not stop it
// from having been freed earlier.
void ReferenceDevice(PDEVICE_OBJECT device) {
  std::lock_guard lock(TheDirectory().mutex);
  ++device->ReferenceCount;
}

void DereferenceDevice(PDEVICE_OBJECT device) {
  std::lock_guard lock(TheDirectory().mutex);
  // The creation's own reference keeps the count above zero until IoDeleteDevice drops it, so
  // whichever comes last, the delete or the final file, frees the object.
  if (--device->ReferenceCount == 0 && device->DeviceObjectExtension->deleted) {
    FreeDeviceLocked(device);
  }
}

// The driver object is returned even when its entry routine fails, so the caller must look at
// `*status`.
PDRIVER_OBJECT CreateDriverObject(std::u16string_view name, PDRIVER_INITIALIZE initialize,
                                  NTSTATUS* status) {
  // Drivers stay loaded for the life of the process.
  auto* driver = new DRIVER_OBJECT{};
  auto* extension = new DRIVER_EXTENSION{};
  // The extra element, zeroed by the parentheses, is the terminator RtlInitUnicodeString searches
  // for; copy() adds none. DriverName points into this buffer, so it has to live as long as the
  // driver.
  auto* nameBuffer = new WCHAR[name.size() + 1]();
  name.copy(nameBuffer, name.size());
  driver->Type = 4;
  driver->Size = sizeof(DRIVER_OBJECT);
  driver->DriverExtension = extension;
  extension->DriverObject = driver;
  RtlInitUnicodeString(&driver->DriverName, nameBuffer);
  // Filled before the entry routine runs, so a driver replaces only the entries it handles and
  // none is ever null.
  for (PDRIVER_DISPATCH& entry : driver->MajorFunction) entry = RefuseRequest;
  *status = initialize(driver, nullptr);
  return driver;
}

}  // namespace lumo::kernel

using lumo::kernel::TheDirectory;

// Copies no text: `target` points at `source`, which must outlive it. The text "AB" gives a Length
// of 4 and a MaximumLength of 6.
void RtlInitUnicodeString(PUNICODE_STRING target, PCWSTR source) {
  if (target == nullptr) return;
  size_t length = 0;
  if (source != nullptr) {
    while (source[length] != 0) ++length;
  }
  target->Buffer = const_cast<PWCHAR>(source);
  target->Length = static_cast<USHORT>(length * sizeof(WCHAR));
  target->MaximumLength =
      source == nullptr ? 0 : static_cast<USHORT>(target->Length + sizeof(WCHAR));
}

NTSTATUS IoCreateDevice(PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING name,
                        ULONG type, ULONG characteristics, BOOLEAN exclusive,
                        PDEVICE_OBJECT* device) {
  if (driver == nullptr || device == nullptr) return STATUS_INVALID_PARAMETER;
  *device = nullptr;
  const std::u16string folded = lumo::kernel::FoldName(lumo::kernel::View(name));
  // Both are held by smart pointers until the end, so each failure return frees what was
  // allocated.
  auto record = std::unique_ptr<DeviceObjectRecord>(new (std::nothrow) DeviceObjectRecord);
  auto object = std::unique_ptr<DEVICE_OBJECT>(new (std::nothrow) DEVICE_OBJECT{});
  if (record == nullptr || object == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  record->name = folded;
  if (extensionSize > 0) {
    record->extension.reset(new (std::nothrow) unsigned char[extensionSize]());
    if (record->extension == nullptr) return STATUS_INSUFFICIENT_RESOURCES;
  }
  auto& directory = TheDirectory();
  std::lock_guard lock(directory.mutex);
  // One emplace both tests and claims the name. The entry is visible before the fields below are
  // filled, but the lock keeps other threads out until they are.
  if (!folded.empty() && !directory.devices.emplace(folded, object.get()).second) {
    return STATUS_OBJECT_NAME_COLLISION;
  }
  object->Type = 3;
  object->Size = sizeof(DEVICE_OBJECT);
  object->ReferenceCount = 1;  // the creation's own, dropped by IoDeleteDevice
  object->DriverObject = driver;
  object->Flags = DO_DEVICE_INITIALIZING | (exclusive ? DO_EXCLUSIVE : 0);
  object->Characteristics = characteristics;
  object->DeviceExtension = record->extension.get();
  object->DeviceType = type;
  object->StackSize = 1;
  // Ownership passes to the device object; FreeDeviceLocked deletes the record from here on.
  object->DeviceObjectExtension = record.release();
  object->NextDevice = driver->DeviceObject;
  driver->DeviceObject = object.get();
  *device = object.release();
  return STATUS_SUCCESS;
}

void IoDeleteDevice(PDEVICE_OBJECT device) {
  if (device == nullptr) return;
  auto& directory = TheDirectory();
  {
    std::lock_guard lock(directory.mutex);
    DeviceObjectRecord* record = device->DeviceObjectExtension;
    // While open files keep the object alive, a repeated delete ends here and does not drop the
    // creation's reference twice.
    if (record->deleted) return;
    record->deleted = true;
    if (!record->name.empty()) directory.devices.erase(record->name);
    // Walks the pointers that lead to each device, so removing the first one needs no special
    // case.
    for (PDEVICE_OBJECT* link = &device->DriverObject->DeviceObject; *link != nullptr;
         link = &(*link)->NextDevice) {
      if (*link == device) {
        *link = device->NextDevice;
        break;
      }
    }
  }
  // Outside the block above because DereferenceDevice takes the same mutex, which is not
  // recursive. The device may be gone after this call.
  lumo::kernel::DereferenceDevice(device);
}

// The target need not exist, since it is looked up only when the link is used. An existing link is
// left unchanged on a collision, and both prefix spellings of a name collide.
NTSTATUS IoCreateSymbolicLink(PUNICODE_STRING link, PUNICODE_STRING target) {
  if (link == nullptr || target == nullptr || link->Length == 0) return STATUS_INVALID_PARAMETER;
  auto& directory = TheDirectory();
  std::lock_guard lock(directory.mutex);
  const std::u16string_view name = lumo::kernel::View(link);
  const bool added =
      directory.links
          .emplace(lumo::kernel::LinkKey(name),
                   lumo::kernel::Link{std::u16string(name),
                                      lumo::kernel::FoldName(lumo::kernel::View(target))})
          .second;
  return added ? STATUS_SUCCESS : STATUS_OBJECT_NAME_COLLISION;
}

NTSTATUS IoDeleteSymbolicLink(PUNICODE_STRING link) {
  if (link == nullptr) return STATUS_INVALID_PARAMETER;
  auto& directory = TheDirectory();
  std::lock_guard lock(directory.mutex);
  const bool erased = directory.links.erase(lumo::kernel::LinkKey(lumo::kernel::View(link))) > 0;
  return erased ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

namespace {
PDEVICE_OBJECT TopOfStackLocked(PDEVICE_OBJECT device) {
  while (device->AttachedDevice != nullptr) device = device->AttachedDevice;
  return device;
}
}  // namespace

PDEVICE_OBJECT IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target) {
  if (source == nullptr || target == nullptr) return nullptr;
  std::lock_guard lock(TheDirectory().mutex);
  PDEVICE_OBJECT top = TopOfStackLocked(target);
  // Only the top of the stack is checked, as that is the device the new one would sit on.
  if (top->DeviceObjectExtension->deleted) return nullptr;
  top->AttachedDevice = source;
  // An IRP needs one location per device it passes: on top of a device with StackSize 1, the new
  // one gets 2.
  source->StackSize = static_cast<CCHAR>(top->StackSize + 1);
  source->DeviceObjectExtension->attachedTo = top;
  return top;
}

// Takes the lower device, the one IoAttachDeviceToDeviceStack returned, and separates whatever
// sits directly on it.
void IoDetachDevice(PDEVICE_OBJECT target) {
  if (target == nullptr) return;
  std::lock_guard lock(TheDirectory().mutex);
  if (PDEVICE_OBJECT above = target->AttachedDevice) {
    above->DeviceObjectExtension->attachedTo = nullptr;
    target->AttachedDevice = nullptr;
  }
}

// Adds no reference, so the caller must make sure by other means that the returned device stays
// alive.
PDEVICE_OBJECT IoGetAttachedDevice(PDEVICE_OBJECT device) {
  if (device == nullptr) return nullptr;
  std::lock_guard lock(TheDirectory().mutex);
  return TopOfStackLocked(device);
}
