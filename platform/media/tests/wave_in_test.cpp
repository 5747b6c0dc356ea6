/*
 * Drives the sound input calls the way a client would, with a WAV file standing in for the
 * microphone. The fixture writes the file and points the environment at it; a test then opens the
 * device, prepares and queues buffers, starts it and waits for them to come back. Recorder
 * collects the callbacks, which can arrive on another thread, so its lists are filled under a
 * mutex. The fast pace ends with the file, while the real-time pace goes on with silence, and the
 * expected counts depend on which is chosen.
 */
#include "platform/media/wave_in.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media/tests/wav_writer.h"
#include "platform/media/wave_in_test_api.h"
#include "platform/ui/message.h"
#include "platform/ui/window.h"
#include "tests/support/scoped_env.h"

namespace lumo::media {
namespace {

using lumo::test::ScopedEnv;
using lumo::test::TempDir;

constexpr WAVEFORMATEX kInputFormat{WAVE_FORMAT_PCM, 1, 11025, 11025, 1, 8, 0};

// Buffers as a client keeps them: headers with their own data blocks.
struct Buffers {
  // Each header points into its own block, and the device is given the address of the header
  // itself. Both vectors therefore reach their full size before an address is taken, and the
  // object has to outlive the queueing: reset the device before it goes out of scope.
  explicit Buffers(size_t count, DWORD bytes) : data(count, std::vector<char>(bytes)) {
    headers.resize(count);
    for (size_t i = 0; i < count; ++i) {
      headers[i] = WAVEHDR{};
      headers[i].lpData = data[i].data();
      headers[i].dwBufferLength = bytes;
    }
  }
  std::vector<std::vector<char>> data;
  std::vector<WAVEHDR> headers;
};

struct Recorder {
  std::mutex mutex;
  std::vector<UINT> messages;
  std::vector<WAVEHDR*> done;
  std::thread::id thread;

  // The instance value given to waveInOpen comes back here as the Recorder, so the Recorder must
  // live until the device is closed. For WIM_DATA the first parameter is the header handed back.
  static void Callback(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    auto* self = reinterpret_cast<Recorder*>(instance);
    std::lock_guard lock(self->mutex);
    self->messages.push_back(message);
    self->thread = std::this_thread::get_id();
    if (message == WIM_DATA) self->done.push_back(reinterpret_cast<WAVEHDR*>(param1));
  }
  size_t DoneCount() {
    std::lock_guard lock(mutex);
    return done.size();
  }
  // Real time, bounded: the device's thread needs a moment even at the fast pace.
  bool WaitForDone(size_t count) {
    // Up to 500 waits of 10 ms, so a device that never delivers fails the test after about five
    // seconds instead of hanging it.
    for (int i = 0; i < 500 && DoneCount() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return DoneCount() >= count;
  }
};

class WaveInFile : public testing::Test {
 protected:
  // Call this before Open, since waveInOpen looks up the input choice at that moment. The settings
  // are held in members so that they outlast this function.
  void UseFile(const std::vector<uint8_t>& samples, const char* pace = "fast") {
    test::WriteWavFile(dir_.path() / "input.wav", samples);
    input_.emplace("LUMO_WAVEIN", ("file:" + (dir_.path() / "input.wav").string()).c_str());
    pace_.emplace("LUMO_WAVEIN_PACE", pace);
  }
  MMRESULT Open(Recorder* recorder) {
    return waveInOpen(&device_, 0, &kInputFormat, reinterpret_cast<DWORD_PTR>(Recorder::Callback),
                      reinterpret_cast<DWORD_PTR>(recorder), CALLBACK_FUNCTION);
  }
  void Queue(Buffers& buffers) {
    for (WAVEHDR& h : buffers.headers) {
      // The order matters: waveInAddBuffer refuses a header that has not been prepared. A failed
      // ASSERT leaves this helper only, not the test that called it.
      ASSERT_EQ(waveInPrepareHeader(device_, &h, sizeof h), MMSYSERR_NOERROR);
      ASSERT_EQ(waveInAddBuffer(device_, &h, sizeof h), MMSYSERR_NOERROR);
    }
  }
  void CloseDevice(Buffers& buffers) {
    // The reset comes first because a queued header can be neither unprepared nor left behind by a
    // close. Unprepare has to come before the close, after which the handle is refused.
    EXPECT_EQ(waveInReset(device_), MMSYSERR_NOERROR);
    for (WAVEHDR& h : buffers.headers) {
      EXPECT_EQ(waveInUnprepareHeader(device_, &h, sizeof h), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(waveInClose(device_), MMSYSERR_NOERROR);
  }

  // Members are destroyed in reverse order, so the directory goes last, after the settings that
  // name a file in it.
  TempDir dir_;
  std::optional<ScopedEnv> input_;
  std::optional<ScopedEnv> pace_;
  HWAVEIN device_ = nullptr;
};

TEST(WaveInNoDevice, OffersNoneAndRefusesToOpen) {
  ScopedEnv input("LUMO_WAVEIN", "none");
  EXPECT_EQ(waveInGetNumDevs(), 0u);
  WAVEINCAPSA caps;
  EXPECT_EQ(waveInGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
  HWAVEIN device = nullptr;
  EXPECT_EQ(waveInOpen(&device, 0, &kInputFormat, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  // The mapper stands for whichever device exists, so with none it is refused just like device 0.
  EXPECT_EQ(waveInOpen(&device, WAVE_MAPPER, &kInputFormat, 0, 0, CALLBACK_NULL),
            MMSYSERR_BADDEVICEID);
}

TEST_F(WaveInFile, OffersOneDeviceWithTheEightBitMonoFormat) {
  UseFile({128});
  EXPECT_EQ(waveInGetNumDevs(), 1u);
  WAVEINCAPSA caps{};
  ASSERT_EQ(waveInGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
  EXPECT_TRUE(caps.dwFormats & WAVE_FORMAT_1M08);
  EXPECT_EQ(caps.wChannels, 1);
  // One device means that 0 is the only valid index.
  EXPECT_EQ(waveInGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}

TEST_F(WaveInFile, FillsBuffersWithTheFileInOrderThenKeepsTheRestQueued) {
  std::vector<uint8_t> samples(300);
  // Steps of 7 modulo 256 repeat only after 256 bytes, so a buffer filled from the wrong place is
  // noticed: the second one must begin with 128 * 7 % 256 = 128, not 0.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  UseFile(samples);
  Recorder recorder;
  ASSERT_EQ(Open(&recorder), MMSYSERR_NOERROR);
  Buffers buffers(4, 128);
  Queue(buffers);
  ASSERT_EQ(waveInStart(device_), MMSYSERR_NOERROR);
  ASSERT_TRUE(recorder.WaitForDone(3));
  // Reaching three does not prove that there is no fourth; the pause gives a wrong one time to
  // arrive.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(recorder.DoneCount(), 3u);  // the fourth has nothing to hold

  // 128 + 128 + 44 bytes, each buffer handed back done and out of the queue.
  const DWORD expected[] = {128, 128, 44};
  for (int i = 0; i < 3; ++i) {
    WAVEHDR* h = recorder.done[i];
    EXPECT_EQ(h, &buffers.headers[i]);
    EXPECT_EQ(h->dwBytesRecorded, expected[i]);
    // PREPARED stays set through the whole trip, so the client can queue the same header again
    // without preparing it.
    EXPECT_EQ(h->dwFlags & (WHDR_DONE | WHDR_INQUEUE | WHDR_PREPARED), WHDR_DONE | WHDR_PREPARED);
    for (DWORD b = 0; b < h->dwBytesRecorded; ++b) {
      ASSERT_EQ(static_cast<uint8_t>(h->lpData[b]), samples[i * 128 + b]) << i << ":" << b;
    }
  }
  // Clients have to expect their callback on a thread other than the one that opened the device.
  EXPECT_NE(recorder.thread, std::this_thread::get_id());
  EXPECT_EQ(recorder.messages.front(), WIM_OPEN);

  // Closing with a buffer queued is refused; a reset hands it back.
  EXPECT_EQ(waveInClose(device_), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveInUnprepareHeader(device_, &buffers.headers[3], sizeof(WAVEHDR)),
            WAVERR_STILLPLAYING);
  EXPECT_EQ(waveInReset(device_), MMSYSERR_NOERROR);
  // Checked without waiting: the reset must have handed the buffer back by the time it returns.
  ASSERT_EQ(recorder.DoneCount(), 4u);
  EXPECT_EQ(recorder.done[3], &buffers.headers[3]);
  EXPECT_EQ(buffers.headers[3].dwBytesRecorded, 0u);
  EXPECT_TRUE(buffers.headers[3].dwFlags & WHDR_DONE);
  CloseDevice(buffers);
  // The close notification is the last one, sent once the device has agreed to close.
  EXPECT_EQ(recorder.messages.back(), WIM_CLOSE);
}

// What tests that play a file through a client wait for: drained means handed back whole.
TEST_F(WaveInFile, DrainedOnlyOnceTheWholeFileHasBeenHandedBack) {
  UseFile(std::vector<uint8_t>(300, 90));
  Recorder recorder;
  ASSERT_EQ(Open(&recorder), MMSYSERR_NOERROR);
  Buffers first(1, 128);
  Queue(first);
  EXPECT_TRUE(InputsDrained()) << "nothing comes before the start";
  ASSERT_EQ(waveInStart(device_), MMSYSERR_NOERROR);
  ASSERT_TRUE(recorder.WaitForDone(1));
  // One buffer took 128 of the 300 bytes, so 172 are still to come.
  EXPECT_FALSE(InputsDrained()) << "the rest of the file waits for buffers";

  // The 172 bytes fill one buffer and 44 bytes of the next. The third stays queued and must not
  // keep the input from counting as drained.
  Buffers rest(3, 128);
  Queue(rest);
  for (int i = 0; i < 5000 && !InputsDrained(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(InputsDrained());
  // No further wait here: once drained is reported, the callback for the last data has to have
  // run.
  ASSERT_EQ(recorder.DoneCount(), 3u);
  EXPECT_EQ(recorder.done.back()->dwBytesRecorded, 44u);
  // CloseDevice unprepares only the buffers it is given, so this one is done by hand while the
  // handle is still valid.
  EXPECT_EQ(waveInUnprepareHeader(device_, &first.headers[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
  CloseDevice(rest);
}

TEST_F(WaveInFile, RecordsNothingBeforeStartAndEachOpenStartsTheFileAgain) {
  UseFile(std::vector<uint8_t>(128, 200));
  // The file fills exactly one buffer, so the second pass gets its data only if opening starts
  // again at the first sample.
  for (int open = 0; open < 2; ++open) {
    Recorder recorder;
    ASSERT_EQ(Open(&recorder), MMSYSERR_NOERROR);
    Buffers buffers(1, 128);
    Queue(buffers);
    // Time for data to arrive wrongly, with a buffer already queued for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(recorder.DoneCount(), 0u);
    waveInStart(device_);
    ASSERT_TRUE(recorder.WaitForDone(1));
    EXPECT_EQ(static_cast<uint8_t>(buffers.data[0][127]), 200);
    CloseDevice(buffers);
  }
}

TEST_F(WaveInFile, RealTimeGoesOnWithSilenceAfterTheFile) {
  // The 64 file samples fill half of the first buffer. The rest of it and the whole second buffer
  // must be 128, the middle of the unsigned 8-bit range. All 256 samples take about 23 ms at 11025
  // Hz.
  UseFile(std::vector<uint8_t>(64, 250), "realtime");
  Recorder recorder;
  ASSERT_EQ(Open(&recorder), MMSYSERR_NOERROR);
  Buffers buffers(2, 128);
  Queue(buffers);
  waveInStart(device_);
  ASSERT_TRUE(recorder.WaitForDone(2));
  EXPECT_EQ(buffers.headers[0].dwBytesRecorded, 128u);
  EXPECT_EQ(static_cast<uint8_t>(buffers.data[0][63]), 250);
  EXPECT_EQ(static_cast<uint8_t>(buffers.data[0][64]), 128);
  EXPECT_EQ(static_cast<uint8_t>(buffers.data[1][127]), 128);
  CloseDevice(buffers);
}

TEST_F(WaveInFile, StopHandsBackAPartlyFilledBuffer) {
  UseFile(std::vector<uint8_t>(11025, 128), "realtime");
  Recorder recorder;
  ASSERT_EQ(Open(&recorder), MMSYSERR_NOERROR);
  Buffers buffers(1, 11025);  // a second's worth
  Queue(buffers);
  waveInStart(device_);
  // About 1100 of the 11025 samples fall due in this time. The checks below accept anything
  // between none and all, because the scheduler decides the exact number.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(waveInStop(device_), MMSYSERR_NOERROR);
  // Read straight after the stop, which therefore has to hand the buffer back before it returns.
  ASSERT_EQ(recorder.DoneCount(), 1u);
  EXPECT_GT(buffers.headers[0].dwBytesRecorded, 0u);
  EXPECT_LT(buffers.headers[0].dwBytesRecorded, 11025u);
  CloseDevice(buffers);
}

// The test takes the posted messages out of the queue itself and does not dispatch them, so this
// procedure does not see them.
LRESULT RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(WaveInFile, WindowCallbackPostsDataWithTheDeviceAndHeader) {
  UseFile(std::vector<uint8_t>(128, 1));
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingWindowProc;
  wc.lpszClassName = "WaveInTestWindow";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, "WaveInTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(waveInOpen(&device_, 0, &kInputFormat, reinterpret_cast<DWORD_PTR>(window), 0,
                       CALLBACK_WINDOW),
            MMSYSERR_NOERROR);
  Buffers buffers(1, 128);
  Queue(buffers);
  waveInStart(device_);
  std::vector<MSG> received;
  // Polls for at most five seconds. The message range in the filter keeps the window's other
  // messages out of the count.
  for (int i = 0; i < 500 && received.size() < 2; ++i) {
    MSG msg;
    while (PeekMessageA(&msg, window, MM_WIM_OPEN, MM_WIM_DATA, PM_REMOVE)) received.push_back(msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].message, MM_WIM_OPEN);
  EXPECT_EQ(received[1].message, MM_WIM_DATA);
  EXPECT_EQ(received[1].wParam, reinterpret_cast<WPARAM>(device_));
  EXPECT_EQ(received[1].lParam, reinterpret_cast<LPARAM>(&buffers.headers[0]));
  // Closing sends one more notification, so the window has to exist until the device is closed.
  CloseDevice(buffers);
  DestroyWindow(window);
}

TEST_F(WaveInFile, RefusesBadCalls) {
  UseFile({128});
  // Byte rate and block size agree with two channels, so it is the stereo format itself that is
  // refused, not a muddled structure.
  const WAVEFORMATEX stereo{WAVE_FORMAT_PCM, 2, 11025, 22050, 2, 8, 0};
  const WAVEFORMATEX fast{WAVE_FORMAT_PCM, 1, 44100, 44100, 1, 8, 0};
  HWAVEIN device = nullptr;
  EXPECT_EQ(waveInOpen(&device, 0, &stereo, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(waveInOpen(&device, 0, &fast, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  EXPECT_EQ(waveInOpen(&device, 0, &kInputFormat, 0, 0, WAVE_FORMAT_QUERY), MMSYSERR_NOERROR);
  // A query stops before anything is opened and leaves the handle variable alone.
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(waveInOpen(&device, 0, nullptr, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveInOpen(nullptr, 0, &kInputFormat, 0, 0, CALLBACK_NULL), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveInOpen(&device, 0, &kInputFormat, 0, 0, CALLBACK_FUNCTION), MMSYSERR_INVALPARAM);
  // An event callback lies within the callback type mask but is not one of the kinds the device
  // serves.
  EXPECT_EQ(waveInOpen(&device, 0, &kInputFormat, 0, 0, CALLBACK_EVENT), MMSYSERR_INVALFLAG);
  EXPECT_EQ(waveInOpen(&device, 5, &kInputFormat, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);

  // Handles are looked up as numbers, not followed as pointers, so a made-up one can be passed in
  // here.
  auto bogus = reinterpret_cast<HWAVEIN>(uintptr_t{0xDEAD});
  // A usable header, so that the handle is the one thing wrong in the calls below.
  WAVEHDR header{};
  char data[16];
  header.lpData = data;
  header.dwBufferLength = sizeof data;
  EXPECT_EQ(waveInStart(bogus), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveInStop(nullptr), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveInReset(bogus), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveInClose(bogus), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveInPrepareHeader(bogus, &header, sizeof header), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveInAddBuffer(bogus, &header, sizeof header), MMSYSERR_INVALHANDLE);

  ASSERT_EQ(waveInOpen(&device, 0, &kInputFormat, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  // The earlier prepare was refused for its handle before it touched the flags, so the header
  // still counts as unprepared.
  EXPECT_EQ(waveInAddBuffer(device, &header, sizeof header), WAVERR_UNPREPARED);
  EXPECT_EQ(waveInPrepareHeader(device, nullptr, sizeof header), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveInPrepareHeader(device, &header, sizeof header - 1), MMSYSERR_INVALPARAM);
  WAVEHDR empty{};
  // A cleared header has neither a data pointer nor a length.
  EXPECT_EQ(waveInPrepareHeader(device, &empty, sizeof empty), MMSYSERR_INVALPARAM);
  EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
  // A closed device's handle is never valid again.
  EXPECT_EQ(waveInStart(device), MMSYSERR_INVALHANDLE);
  EXPECT_EQ(waveInClose(device), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveInFile, AnUnreadableFileFailsTheOpenWithAnErrorText) {
  ScopedEnv input("LUMO_WAVEIN", ("file:" + (dir_.path() / "missing.wav").string()).c_str());
  // The device is offered even though its file is missing; the failure shows when it is opened.
  EXPECT_EQ(waveInGetNumDevs(), 1u);
  HWAVEIN device = nullptr;
  const MMRESULT error = waveInOpen(&device, 0, &kInputFormat, 0, 0, CALLBACK_NULL);
  EXPECT_NE(error, MMSYSERR_NOERROR);
  char text[MAXERRORLENGTH] = {};
  EXPECT_EQ(waveInGetErrorTextA(error, text, sizeof text), MMSYSERR_NOERROR);
  EXPECT_GT(std::strlen(text), 0u);
  EXPECT_EQ(waveInGetErrorTextA(9999, text, sizeof text), MMSYSERR_BADERRNUM);
  EXPECT_EQ(waveInGetErrorTextA(error, nullptr, 10), MMSYSERR_INVALPARAM);
  char small[8];
  EXPECT_EQ(waveInGetErrorTextA(error, small, sizeof small), MMSYSERR_NOERROR);
  // The text is cut to the 7 characters that fit before the terminator: "The sou".
  EXPECT_EQ(std::strlen(small), 7u);
}

}  // namespace
}  // namespace lumo::media
