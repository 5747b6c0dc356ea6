/*
 * Forms device and link names by copying a pattern that ends in 0 and overwriting that digit, and
 * reads the number back from the same position.
 */
#include "driver/device_names.h"

#include <cstring>

namespace {

constexpr WCHAR kDeviceName[] = u"\\Device\\LUMODRV0";
constexpr WCHAR kLinkName[] = u"\\DosDevices\\LUMODRV0";
static_assert(sizeof(kDeviceName) / sizeof(WCHAR) == kDeviceNameLength);
static_assert(sizeof(kLinkName) / sizeof(WCHAR) == kLinkNameLength);

// The digit is the last character before the terminator.
template <size_t N>
void NameWithDigit(WCHAR (&name)[N], const WCHAR (&pattern)[N], int number) {
  std::memcpy(name, pattern, sizeof(pattern));
  // Only 0 to 9 give a digit, which kDeviceNumbers keeps to. For the device name N is 17, so index
  // 15 is written and the terminator at 16 stays.
  name[N - 2] = static_cast<WCHAR>(u'0' + number);
}

}  // namespace

void FormatDeviceName(int number, WCHAR (&name)[kDeviceNameLength]) {
  NameWithDigit(name, kDeviceName, number);
}

void FormatLinkName(int number, WCHAR (&name)[kLinkNameLength]) {
  NameWithDigit(name, kLinkName, number);
}

int DeviceNumberOfLink(const WCHAR (&link)[kLinkNameLength]) {
  return link[kLinkNameLength - 2] - u'0';
}
