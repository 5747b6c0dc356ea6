/*
 * Loads a whole WAV file, converts it once to 8-bit mono at the input rate and then serves it from
 * memory. The device asks through Read, which either gives out what is left at once or limits it
 * to what the clock since Start has made due.
 */
#include "platform/media/wav_file_source.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/media/wav_image.h"

namespace lumo::media {
namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kSilence = 128;
constexpr auto kLongestWait = std::chrono::milliseconds(20);
// Larger files are not sound clips a test or a demonstration would play.
constexpr std::streamoff kLargestFile = 256 << 20;

class WavFileSource final : public SampleSource {
 public:
  WavFileSource(std::vector<uint8_t> samples, Pace pace)
      : samples_(std::move(samples)), pace_(pace) {}

  // Restarts the clock but not the position, so playback goes on where it stopped and the time in
  // between is not made up.
  void Start() override {
    started_ = Clock::now();
    deliveredSinceStart_ = 0;
  }
  void Stop() override {}

  size_t Read(uint8_t* data, size_t size, bool* ended) override {
    if (pace_ == Pace::kFast) {
      const size_t count = std::min(size, samples_.size() - position_);
      std::memcpy(data, samples_.data() + position_, count);
      position_ += count;
      // The end is reported together with the last bytes. With 300 samples and 128-byte reads the
      // counts are 128, 128 and 44, the last with the flag set; otherwise the flag is left as the
      // caller had it.
      if (position_ == samples_.size()) *ended = true;
      return count;
    }
    size_t due = DueSinceStart();
    if (due == deliveredSinceStart_) {
      std::this_thread::sleep_for(kLongestWait);
      due = DueSinceStart();
    }
    // Whatever does not fit in the buffer stays due for the next call.
    const size_t count = std::min(size, due - deliveredSinceStart_);
    const size_t fromFile = std::min(count, samples_.size() - position_);
    std::memcpy(data, samples_.data() + position_, fromFile);
    std::memset(data + fromFile, kSilence, count - fromFile);
    position_ += fromFile;
    deliveredSinceStart_ += count;
    return count;
  }

 private:
  size_t DueSinceStart() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started_).count();
    // Counted from the start each time, so rounding does not add up over many reads. A wait of 20
    // ms makes 220 samples due.
    return static_cast<size_t>(elapsed * kInputRate / 1000000);
  }

  std::vector<uint8_t> samples_;
  Pace pace_;
  size_t position_ = 0;
  Clock::time_point started_ = Clock::now();
  size_t deliveredSinceStart_ = 0;
};

}  // namespace

std::unique_ptr<SampleSource> OpenWavFileSource(const std::string& path, Pace pace) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return nullptr;
  const std::streamoff length = file.tellg();
  if (length <= 0 || length > kLargestFile) return nullptr;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), length)) return nullptr;
  WavImage image;
  if (!ParseWavImage(bytes.data(), bytes.size(), &image)) return nullptr;
  // The image points into the bytes read above, so the conversion has to make its copy before they
  // go.
  return std::make_unique<WavFileSource>(ToUnsigned8Mono(image, kInputRate), pace);
}

}  // namespace lumo::media
