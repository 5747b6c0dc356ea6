// A camera channel opened as the transport opens it, for as long as this object lives. Opening
// configures and wakes the camera; closing puts it back to standby.
#pragma once

#include <string>

#include "platform/base/files.h"
#include "platform/base/handles.h"

namespace lumo::capture {

class ChannelHandle {
 public:
  explicit ChannelHandle(const std::string& path)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr)) {}
  ~ChannelHandle() {
    if (IsOpen()) CloseHandle(handle_);
  }
  ChannelHandle(ChannelHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = INVALID_HANDLE_VALUE;
  }
  ChannelHandle(const ChannelHandle&) = delete;
  ChannelHandle& operator=(const ChannelHandle&) = delete;
  ChannelHandle& operator=(ChannelHandle&&) = delete;

  bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace lumo::capture
