// Steps through the descriptors of a configuration descriptor, never past its wTotalLength and
// never past a descriptor whose length is impossible.
#pragma once

#include "platform/kernel/usb_descriptors.h"

namespace lumo::kernel {

class DescriptorWalk {
 public:
  explicit DescriptorWalk(const USB_CONFIGURATION_DESCRIPTOR* configuration)
      : at_(reinterpret_cast<const UCHAR*>(configuration)),
        end_(configuration == nullptr ? at_ : at_ + configuration->wTotalLength) {}

  bool Done() const { return end_ - at_ < 2 || at_[0] < 2 || at_[0] > end_ - at_; }
  void Next() { at_ += at_[0]; }
  UCHAR Type() const { return at_[1]; }

  // The current descriptor as an interface or endpoint descriptor, or null when it is not one.
  PUSB_INTERFACE_DESCRIPTOR Interface() const {
    return As<USB_INTERFACE_DESCRIPTOR>(USB_INTERFACE_DESCRIPTOR_TYPE);
  }
  PUSB_ENDPOINT_DESCRIPTOR Endpoint() const {
    return As<USB_ENDPOINT_DESCRIPTOR>(USB_ENDPOINT_DESCRIPTOR_TYPE);
  }

 private:
  template <typename T>
  T* As(UCHAR type) const {
    if (Type() != type || at_[0] < sizeof(T)) return nullptr;
    return reinterpret_cast<T*>(const_cast<UCHAR*>(at_));
  }

  const UCHAR* at_;
  const UCHAR* end_;
};

}  // namespace lumo::kernel
