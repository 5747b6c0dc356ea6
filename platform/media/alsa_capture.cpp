/*
 * Reads unsigned 8-bit mono samples from an ALSA device opened in non-blocking mode.
 * OpenAlsaCapture configures the handle and hands it to an AlsaCapture, which closes it on
 * destruction. Start has to come before Read, which reports a passing lack of data as 0 bytes and
 * a lost device through `ended`.
 */
#include "platform/media/alsa_capture.h"

#include <alsa/asoundlib.h>

#include "platform/media/alsa_quiet.h"

namespace lumo::media {
namespace {

constexpr unsigned kLatencyMicroseconds = 200000;
constexpr int kWaitMilliseconds = 20;

class AlsaCapture final : public SampleSource {
 public:
  explicit AlsaCapture(snd_pcm_t* pcm) : pcm_(pcm) {}
  ~AlsaCapture() override { snd_pcm_close(pcm_); }
  AlsaCapture(const AlsaCapture&) = delete;
  AlsaCapture& operator=(const AlsaCapture&) = delete;

  void Start() override {
    // snd_pcm_drop in Stop leaves the stream unprepared, so a restart needs this first.
    snd_pcm_prepare(pcm_);
    snd_pcm_start(pcm_);
  }
  void Stop() override { snd_pcm_drop(pcm_); }

  size_t Read(uint8_t* data, size_t size, bool* ended) override {
    const snd_pcm_sframes_t got = snd_pcm_readi(pcm_, data, size);
    // One frame is one byte here, so the frame count is the byte count.
    if (got >= 0) return static_cast<size_t>(got);
    if (got == -EAGAIN) {
      snd_pcm_wait(pcm_, kWaitMilliseconds);
      return 0;
    }
    // An overrun or a suspend is recovered; a device that went away ends the input.
    if (snd_pcm_recover(pcm_, static_cast<int>(got), 1) < 0) {
      *ended = true;
      return 0;
    }
    // Recovery from an overrun only prepares the stream; without a new start no samples would
    // arrive.
    snd_pcm_start(pcm_);
    return 0;
  }

 private:
  snd_pcm_t* pcm_;
};

}  // namespace

bool AlsaCaptureAvailable(const std::string& device) {
  SilenceAlsaMessages();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
    return false;
  }
  snd_pcm_close(pcm);
  return true;
}

std::unique_ptr<SampleSource> OpenAlsaCapture(const std::string& device) {
  SilenceAlsaMessages();
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  if (snd_pcm_set_params(pcm, SND_PCM_FORMAT_U8, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kInputRate, 1,
                         kLatencyMicroseconds) < 0) {
    snd_pcm_close(pcm);
    return nullptr;
  }
  return std::make_unique<AlsaCapture>(pcm);
}

}  // namespace lumo::media
