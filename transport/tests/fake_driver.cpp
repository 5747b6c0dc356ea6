/*
 * Simulates a camera driver in memory, so that transport code can open, write and read a channel
 * without hardware. Reset must run first, because it installs OpenFake as the device opener; a
 * successful open yields a FakeChannel that forwards its calls to the single FakeDriver. A capture
 * command written there starts a new numbered frame, and the reads that follow drain its pattern
 * bytes, then the status bytes, then zeros. One mutex guards the shared state, and changed_ wakes
 * both held reads and waiting tests.
 */
#include "transport/tests/fake_driver.h"

#include <strings.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "platform/base/device_paths.h"

namespace lumo::transport::test {
namespace {

class FakeChannel : public lumo::base::HandleObject {
 public:
  // The object's lifetime is the open state: until the last shared_ptr to it goes, TryOpen refuses
  // further opens.
  ~FakeChannel() override { FakeDriver::Instance().Closed(); }
  BOOL Read(void* buffer, DWORD toRead, DWORD* read) override {
    // Counted in a local because the caller may pass a null read pointer, while FakeDriver::Read
    // writes its count unconditionally.
    uint32_t count = 0;
    const bool ok = FakeDriver::Instance().Read(static_cast<uint8_t*>(buffer), toRead, &count);
    if (read != nullptr) *read = count;
    return ok ? TRUE : FALSE;
  }
  BOOL Write(const void* buffer, DWORD toWrite, DWORD* written) override {
    const bool ok = FakeDriver::Instance().Write(buffer, toWrite);
    if (written != nullptr) *written = ok ? toWrite : 0;
    return ok ? TRUE : FALSE;
  }
};

std::shared_ptr<lumo::base::HandleObject> OpenFake(std::string_view path, DWORD, DWORD* error);

}  // namespace

FakeDriver& FakeDriver::Instance() {
  static FakeDriver driver;
  return driver;
}

// Does not touch open_ or readsInProgress_, which follow live channel objects and running reads
// rather than test settings.
void FakeDriver::Reset() {
  lumo::base::SetDeviceOpener(&OpenFake);
  std::lock_guard lock(mutex_);
  channels_.clear();
  packetSize_ = 1023;
  wholeFrame_ = 0;
  // Default size is the product of the end fields, for example 660 x 482 = 318120 bytes. Where the
  // ends are inclusive coordinates, this product is not the window's area.
  imageRule_ = [](const TransportCommand& c) { return uint32_t{c.EndColumn} * c.EndLine; };
  keyLatch_ = 0;
  failReads_ = false;
  holdReads_ = false;
  openAttempts_.clear();
  writes_.clear();
  readSizes_.clear();
  readTargets_.clear();
  frames_.clear();
  captureTimes_.clear();
  keyResets_ = 0;
  framesDelivered_ = 0;
  streamPosition_ = 0;
  // Starts true because no frame exists yet. With an image size of 0, the first read would
  // otherwise count as a delivered frame.
  frameCounted_ = true;
  // Room for a test's records up front, so that recording allocates nothing while it runs.
  writes_.reserve(10000);
  readSizes_.reserve(100000);
  readTargets_.reserve(100000);
  frames_.reserve(10000);
  captureTimes_.reserve(10000);
}

void FakeDriver::AddChannel(const std::string& path) {
  std::lock_guard lock(mutex_);
  channels_.insert(path);
}

void FakeDriver::SetPacketSize(uint16_t packetSize, uint8_t wholeFrame) {
  std::lock_guard lock(mutex_);
  packetSize_ = packetSize;
  wholeFrame_ = wholeFrame;
}

void FakeDriver::SetImageRule(ImageRule rule) {
  std::lock_guard lock(mutex_);
  imageRule_ = std::move(rule);
}

void FakeDriver::PressKey(uint8_t latch) {
  std::lock_guard lock(mutex_);
  keyLatch_ = latch;
}

void FakeDriver::FailReads(bool fail) {
  std::lock_guard lock(mutex_);
  failReads_ = fail;
}

void FakeDriver::HoldReads(bool hold) {
  std::lock_guard lock(mutex_);
  holdReads_ = hold;
  changed_.notify_all();
}

// Like the other record getters, returns a copy made under the lock, so a test can inspect it
// while other threads go on using the driver.
std::vector<std::string> FakeDriver::OpenAttempts() const {
  std::lock_guard lock(mutex_);
  return openAttempts_;
}

std::vector<TransportCommand> FakeDriver::Writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

std::vector<uint32_t> FakeDriver::ReadSizes() const {
  std::lock_guard lock(mutex_);
  return readSizes_;
}

std::vector<const uint8_t*> FakeDriver::ReadTargets() const {
  std::lock_guard lock(mutex_);
  return readTargets_;
}

int FakeDriver::KeyResets() const {
  std::lock_guard lock(mutex_);
  return keyResets_;
}

int FakeDriver::CaptureCommands() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(frames_.size());
}

std::vector<std::chrono::steady_clock::time_point> FakeDriver::CaptureTimes() const {
  std::lock_guard lock(mutex_);
  return captureTimes_;
}

uint32_t FakeDriver::FramesDelivered() const {
  std::lock_guard lock(mutex_);
  return framesDelivered_;
}

int FakeDriver::ReadsInProgress() const {
  std::lock_guard lock(mutex_);
  return readsInProgress_;
}

int FakeDriver::ReadsTotal() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(readSizes_.size());
}

bool FakeDriver::ChannelOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

uint8_t FakeDriver::PatternByte(uint32_t frame, uint32_t index) {
  // The result is taken modulo 256. The index >> 9 term shifts the pattern by one every 512 bytes,
  // so that displaced blocks show: frame 1 has 59 at index 0 but 60 at index 512. Frame numbers
  // 256 apart give the same pattern.
  return static_cast<uint8_t>(index * 7 + (index >> 9) + frame * 59);
}

// Compares only with frames sent at exactly this size and returns the lowest matching number. The
// buffer must hold at least imageBytes bytes.
uint32_t FakeDriver::FrameIn(const uint8_t* buffer, uint32_t imageBytes) const {
  std::lock_guard lock(mutex_);
  for (const SentFrame& frame : frames_) {
    if (frame.imageBytes != imageBytes) continue;
    bool same = true;
    for (uint32_t i = 0; i < imageBytes && same; ++i) {
      same = buffer[i] == PatternByte(frame.number, i);
    }
    if (same) return frame.number;
  }
  return 0;
}

bool FakeDriver::WaitForFramesDelivered(uint32_t count, int milliseconds) const {
  std::unique_lock lock(mutex_);
  // The count runs from the last Reset, so a number already reached returns at once. On a timeout
  // the result is the condition's final value.
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return framesDelivered_ >= count; });
}

bool FakeDriver::WaitForHeldRead(int milliseconds) const {
  std::unique_lock lock(mutex_);
  // A released read stays in readsInProgress_ until its thread wakes, so holdReads_ is tested as
  // well.
  return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                           [&] { return holdReads_ && readsInProgress_ > 0; });
}

bool FakeDriver::TryOpen(const std::string& path) {
  std::lock_guard lock(mutex_);
  // Recorded before any check, so refused opens appear in the list too.
  openAttempts_.push_back(path);
  if (open_) return false;  // one owner at a time, as the driver's channels
  for (const std::string& channel : channels_) {
    // Device names compare without case.
    if (strcasecmp(channel.c_str(), path.c_str()) == 0) {
      open_ = true;
      return true;
    }
  }
  return false;
}

void FakeDriver::Closed() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

bool FakeDriver::Write(const void* buffer, uint32_t size) {
  std::lock_guard lock(mutex_);
  if (size != sizeof(TransportCommand)) return false;
  TransportCommand command;
  std::memcpy(&command, buffer, sizeof command);
  // Stored before the query reply overwrites the caller's block, so the record keeps the command
  // as it was sent.
  writes_.push_back(command);
  if (command.Opcode == kTransportOpcodeQuery) {
    // The driver answers inside the writer's own block.
    auto* reply = static_cast<TransportCommand*>(const_cast<void*>(buffer));
    // The reply reuses command fields: Shutter carries the packet size and Gain the whole-frame
    // setting. The block passed in must therefore be writable, despite the const parameter.
    reply->Shutter = packetSize_;
    reply->Gain = wholeFrame_;
    reply->StartColumn = 0x13;
    reply->StartLine = 0x100;
    return true;
  }
  if (command.Opcode == kTransportOpcodeKeyReset) {
    ++keyResets_;
    keyLatch_ = 0;
    return true;
  }
  // Any opcode other than the two above counts as a capture. Numbers start at 1, which leaves 0
  // free to mean no frame. Rewinding the stream drops whatever was unread of the previous frame,
  // which is then never counted as delivered.
  frames_.push_back({static_cast<uint32_t>(frames_.size() + 1), imageRule_(command)});
  captureTimes_.push_back(std::chrono::steady_clock::now());
  streamPosition_ = 0;
  frameCounted_ = false;
  return true;
}

// Delivers whole packets only: with 1023-byte packets a request for 4096 bytes returns 4092, and
// one for 1000 returns 0 bytes but still succeeds.
bool FakeDriver::Read(uint8_t* buffer, uint32_t size, uint32_t* read) {
  std::unique_lock lock(mutex_);
  readSizes_.push_back(size);
  readTargets_.push_back(buffer);
  ++readsInProgress_;
  changed_.notify_all();
  // Waiting releases the mutex, so tests can change settings or send commands meanwhile. The
  // failure flag and current frame are looked up only after the release.
  changed_.wait(lock, [&] { return !holdReads_; });
  --readsInProgress_;
  *read = 0;
  // A failed read leaves the stream position alone, so the next successful one continues at the
  // same byte.
  if (failReads_) return false;
  // Whole packets only, as the driver reads.
  const uint32_t bytes = packetSize_ == 0 ? 0 : size / packetSize_ * packetSize_;
  const uint32_t number = frames_.empty() ? 0 : frames_.back().number;
  const uint32_t image = frames_.empty() ? 0 : frames_.back().imageBytes;
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint32_t at = streamPosition_ + i;
    uint8_t value = 0;
    if (number != 0 && at < image) {
      value = PatternByte(number, at);
    } else if (number != 0 && at < image + kCameraStatusBytes) {
      value = keyLatch_;
    }
    buffer[i] = value;
  }
  streamPosition_ += bytes;
  *read = bytes;
  // The image bytes alone complete a frame; the status bytes need not be read. The flag keeps
  // later reads from counting it again.
  if (!frameCounted_ && streamPosition_ >= image) {
    frameCounted_ = true;
    ++framesDelivered_;
    changed_.notify_all();
  }
  return true;
}

namespace {

std::shared_ptr<lumo::base::HandleObject> OpenFake(std::string_view path, DWORD, DWORD* error) {
  FakeDriver& driver = FakeDriver::Instance();
  // TryOpen claims the channel before the object exists, and the object's destructor gives it
  // back. An unknown path and a channel already in use report the same error.
  if (!driver.TryOpen(std::string(path))) {
    *error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  return std::make_shared<FakeChannel>();
}

}  // namespace

}  // namespace lumo::transport::test
