/*
 * Stands in for the device driver by turning a fuzzer's bytes into open, write and read results.
 * Begin installs Open as the device opener; a Channel it hands out forwards reads and writes to
 * the one ScriptedChannel, which takes control bytes from the script and counts what happens.
 * Begin must come before reads and writes, because both draw on script_. The mutex covers this
 * shared state, and End aborts if a channel is still open.
 */
#include "transport/fuzz/scripted_channel.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/transport_command.h"
#include "platform/base/device_paths.h"

namespace lumo::transport::fuzz {
namespace {

constexpr uint8_t kFails = 0x01;
constexpr uint8_t kShort = 0x02;
// Reports one byte more than was asked for, while the bytes written still stay within the room.
constexpr uint8_t kOverstated = 0x04;

class Channel : public lumo::base::HandleObject {
 public:
  // Clears open_, so the path can be opened again and End finds nothing left open.
  ~Channel() override { ScriptedChannel::Instance().Closed(); }
  BOOL Read(void* buffer, DWORD toRead, DWORD* read) override {
    uint32_t returned = 0;
    const bool ok =
        ScriptedChannel::Instance().Read(static_cast<uint8_t*>(buffer), toRead, &returned);
    if (read != nullptr) *read = returned;
    return ok ? TRUE : FALSE;
  }
  BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override {
    // The driver answers a query inside the writer's own block.
    const bool ok = ScriptedChannel::Instance().Write(const_cast<void*>(buffer), toWrite);
    if (written != nullptr) *written = ok ? toWrite : 0;
    return ok ? TRUE : FALSE;
  }
};

std::shared_ptr<lumo::base::HandleObject> Open(std::string_view path, DWORD, DWORD* error) {
  if (!ScriptedChannel::Instance().TryOpen(path)) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return std::make_shared<Channel>();
}

}  // namespace

ScriptedChannel& ScriptedChannel::Instance() {
  static ScriptedChannel channel;
  return channel;
}

void ScriptedChannel::Begin(const ChannelAnswers& answers, lumo::fuzz::FuzzInput* script) {
  lumo::base::SetDeviceOpener(&Open);
  std::lock_guard lock(mutex_);
  answers_ = answers;
  script_ = script;
  open_ = false;
  room_ = nullptr;
  roomSize_ = 0;
  keyResets_ = failedReads_ = reads_ = 0;
}

void ScriptedChannel::End() {
  std::lock_guard lock(mutex_);
  // A channel left open past its transport's close would be a leaked handle.
  if (open_) std::abort();
  script_ = nullptr;
}

void ScriptedChannel::ExpectReadsWithin(const uint8_t* room, size_t size) {
  std::lock_guard lock(mutex_);
  room_ = room;
  roomSize_ = size;
}

int ScriptedChannel::KeyResets() const {
  std::lock_guard lock(mutex_);
  return keyResets_;
}

int ScriptedChannel::FailedReads() const {
  std::lock_guard lock(mutex_);
  return failedReads_;
}

int ScriptedChannel::Reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

bool ScriptedChannel::TryOpen(std::string_view path) {
  std::lock_guard lock(mutex_);
  // Sizes are compared first, as strncasecmp bounded by the path's length would accept a mere
  // prefix. A second open is refused while the first lasts.
  if (open_ || path.size() != answers_.path.size() ||
      strncasecmp(path.data(), answers_.path.data(), path.size()) != 0) {
    return false;
  }
  open_ = true;
  return true;
}

void ScriptedChannel::Closed() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

bool ScriptedChannel::Write(void* block, size_t size) {
  std::lock_guard lock(mutex_);
  if (size != sizeof(TransportCommand)) std::abort();  // the transport writes whole commands
  auto* command = static_cast<TransportCommand*>(block);
  // Counted before the control byte is taken, so a reset that then fails counts too.
  if (command->Opcode == kTransportOpcodeKeyReset) ++keyResets_;
  if ((script_->Byte() & kFails) != 0) return false;
  if (command->Opcode == kTransportOpcodeQuery) {
    // The query's reply travels back in the command's own Shutter and Gain fields; a failed write
    // leaves them as they were.
    command->Shutter = answers_.packetSize;
    command->Gain = answers_.wholeFrame;
  }
  return true;
}

bool ScriptedChannel::Read(uint8_t* buffer, size_t size, uint32_t* returned) {
  std::lock_guard lock(mutex_);
  ++reads_;
  if (room_ != nullptr && (buffer < room_ || buffer + size > room_ + roomSize_)) std::abort();
  const uint8_t control = script_->Byte();
  if ((control & kFails) != 0) {
    ++failedReads_;
    *returned = 0;
    return false;
  }
  // A short read fills only part of the room; the transport must not rely on the rest.
  const size_t filled = (control & kShort) != 0 ? size * script_->Byte() / 256 : size;
  // With 512 bytes asked for and a second script byte of 128, filled is 256; even 255 gives just
  // 510.
  script_->Fill(buffer, filled);
  *returned = static_cast<uint32_t>((control & kOverstated) != 0 ? size + 1 : filled);
  return true;
}

}  // namespace lumo::transport::fuzz
