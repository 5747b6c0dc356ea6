/*
 * Builds the two names a camera's channel can be opened by and sets the model's flags, all from
 * the device descriptor, which must already be held. The digit encodes product and revision; an
 * unknown product or an unlisted L1 revision keeps digit 0 and cleared flags.
 */
#include "driver/channel_naming.h"

#include <cstring>

namespace {

constexpr USHORT kProductS1 = 0x10;
constexpr USHORT kProductL1 = 0x13;

struct Revision {
  USHORT bcdDevice;
  WCHAR digit;
  UCHAR revisionFlag1;
  UCHAR revisionFlag2;
};

constexpr Revision kL1Revisions[] = {
    {0x100, u'2', 0, 0}, {0x101, u'3', 0, 0}, {0x102, u'3', 0, 1}, {0x103, u'3', 1, 1},
    {0x104, u'2', 1, 0}, {0x105, u'3', 0, 0}, {0x106, u'3', 0, 1},
};

constexpr WCHAR kChannelPrefix[] = u"\\Channel";
constexpr WCHAR kBulkSuffix[] = u"Bulk";

}  // namespace

void NameChannel(PDEVICE_EXTENSION extension) {
  extension->PreferBulk = 1;
  extension->RevisionFlag1 = 0;
  extension->RevisionFlag2 = 0;
  WCHAR digit = u'0';
  const USB_DEVICE_DESCRIPTOR& descriptor = *extension->DeviceDescriptor;
  if (descriptor.idProduct == kProductS1) {
    digit = u'1';
    extension->PreferBulk = 0;
  } else if (descriptor.idProduct == kProductL1) {
    for (const Revision& revision : kL1Revisions) {
      // An L1 reporting 0x103 gets digit 3 and both flags set, hence \Channel3 and \Channel3Bulk.
      if (revision.bcdDevice == descriptor.bcdDevice) {
        digit = revision.digit;
        extension->RevisionFlag1 = revision.revisionFlag1;
        extension->RevisionFlag2 = revision.revisionFlag2;
      }
    }
  }

  CHANNEL_RECORD& channel = extension->Channel;
  // Counts 8 characters without the terminator, so the digit lands at index 8 and the zero from
  // the memset at index 9 ends the name.
  constexpr size_t prefixLength = sizeof(kChannelPrefix) / sizeof(WCHAR) - 1;
  std::memset(channel.Name, 0, sizeof(channel.Name));
  std::memcpy(channel.Name, kChannelPrefix, prefixLength * sizeof(WCHAR));
  channel.Name[prefixLength] = digit;
  std::memset(extension->BulkChannelName, 0, sizeof(extension->BulkChannelName));
  std::memcpy(extension->BulkChannelName, channel.Name, (prefixLength + 1) * sizeof(WCHAR));
  std::memcpy(extension->BulkChannelName + prefixLength + 1, kBulkSuffix,
              sizeof(kBulkSuffix) - sizeof(WCHAR));
}
