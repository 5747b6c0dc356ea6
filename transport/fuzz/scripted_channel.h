// A driver channel whose answers come from a fuzzer's input: one device path opens, the
// packet-size query gets the reply given, and every later write and read takes one control byte
// from the input, which decides whether it fails and how much of the room a read fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "tests/support/fuzz_input.h"

namespace lumo::transport::fuzz {

struct ChannelAnswers {
  std::string path;  // as the opener sees it, without "\\.\"
  uint16_t packetSize = 0;
  uint8_t wholeFrame = 0;
};

// Installed as the process's device opener by Begin.
class ScriptedChannel {
 public:
  static ScriptedChannel& Instance();

  void Begin(const ChannelAnswers& answers, lumo::fuzz::FuzzInput* script);
  void End();
  // Reads must land inside this room (the caller's frame) until the next call; null allows any.
  void ExpectReadsWithin(const uint8_t* room, size_t size);

  int KeyResets() const;
  int FailedReads() const;
  int Reads() const;

  // Called by the opener and the channel objects.
  bool TryOpen(std::string_view path);
  void Closed();
  bool Write(void* command, size_t size);
  bool Read(uint8_t* buffer, size_t size, uint32_t* returned);

 private:
  mutable std::mutex mutex_;
  ChannelAnswers answers_;
  lumo::fuzz::FuzzInput* script_ = nullptr;
  bool open_ = false;
  const uint8_t* room_ = nullptr;
  size_t roomSize_ = 0;
  int keyResets_ = 0;
  int failedReads_ = 0;
  int reads_ = 0;
};

}  // namespace lumo::transport::fuzz
