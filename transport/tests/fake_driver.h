// A stand-in for the camera driver's channels, installed as the process's device opener: it
// decides which device paths open, answers the packet-size query, and plays a camera that sends
// a numbered, recognisable frame after every capture command. Everything the transport does to
// it is recorded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/transport_command.h"

namespace lumo::transport::test {

// Bytes behind the image that carry the camera's status (its key latch).
constexpr uint32_t kCameraStatusBytes = 16;

class FakeDriver {
 public:
  // How many image bytes the camera sends for a capture command.
  using ImageRule = std::function<uint32_t(const TransportCommand&)>;

  static FakeDriver& Instance();
  // Installs the opener and forgets every channel, setting and record.
  void Reset();

  // Paths as the opener sees them, without "\\.\": "LUMODRV0\Channel2".
  void AddChannel(const std::string& path);
  void SetPacketSize(uint16_t packetSize, uint8_t wholeFrame = 0);
  void SetImageRule(ImageRule rule);
  void PressKey(uint8_t latch);
  void FailReads(bool fail);
  // While held, reads wait inside the driver until released.
  void HoldReads(bool hold);

  std::vector<std::string> OpenAttempts() const;
  std::vector<TransportCommand> Writes() const;
  std::vector<uint32_t> ReadSizes() const;
  // Destinations of the reads, to tell where a frame landed.
  std::vector<const uint8_t*> ReadTargets() const;
  int KeyResets() const;
  int CaptureCommands() const;
  // When each capture command arrived.
  std::vector<std::chrono::steady_clock::time_point> CaptureTimes() const;
  // Frames whose image bytes have all been read.
  uint32_t FramesDelivered() const;
  int ReadsInProgress() const;
  int ReadsTotal() const;
  bool ChannelOpen() const;

  // The image byte `index` of frame number `frame` (frames count from 1).
  static uint8_t PatternByte(uint32_t frame, uint32_t index);
  // The number of a sent frame whose image `buffer` holds in full, or 0.
  uint32_t FrameIn(const uint8_t* buffer, uint32_t imageBytes) const;
  // Waits (up to `milliseconds`) until at least `count` frames have been delivered.
  bool WaitForFramesDelivered(uint32_t count, int milliseconds) const;
  // Waits (up to `milliseconds`) until a read is held inside the driver.
  bool WaitForHeldRead(int milliseconds) const;

  // Called by the opener and the channel objects.
  bool TryOpen(const std::string& path);
  void Closed();
  bool Write(const void* buffer, uint32_t size);
  bool Read(uint8_t* buffer, uint32_t size, uint32_t* read);

 private:
  struct SentFrame {
    uint32_t number;
    uint32_t imageBytes;
  };

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::set<std::string> channels_;
  uint16_t packetSize_ = 1023;
  uint8_t wholeFrame_ = 0;
  ImageRule imageRule_;
  uint8_t keyLatch_ = 0;
  bool failReads_ = false;
  bool holdReads_ = false;
  bool open_ = false;

  std::vector<std::string> openAttempts_;
  std::vector<TransportCommand> writes_;
  std::vector<uint32_t> readSizes_;
  std::vector<const uint8_t*> readTargets_;
  std::vector<SentFrame> frames_;
  std::vector<std::chrono::steady_clock::time_point> captureTimes_;
  int keyResets_ = 0;
  int readsInProgress_ = 0;
  uint32_t framesDelivered_ = 0;
  uint32_t streamPosition_ = 0;
  bool frameCounted_ = true;
};

}  // namespace lumo::transport::test
