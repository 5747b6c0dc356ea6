// Frame acquisition in the caller's thread and through the reader thread.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "transport/tests/allocation_counter.h"
#include "transport/tests/transport_fixture.h"
#include "transport/transport_strings.h"

namespace lumo::transport::test {
namespace {

class CaptureTest : public TransportTest {
 protected:
  // The first request of a window, to an idle reader: it lends this buffer, into which a frame
  // the reader begins within that millisecond comes, and the reader then reads one frame ahead.
  // Returns once that frame is ready; counted from before the request, neither is missed.
  void RequestAndAwaitFrameAhead(const CSVideoFormat& format, int32_t shutter = 200,
                                 int32_t gain = 1000) {
    ClearFrame();
    const uint32_t before = driver().FramesDelivered();
    Capture(format, shutter, gain);
    const bool lent = driver().FrameIn(frame_.data(), ImageBytes(format)) != 0;
    ASSERT_TRUE(driver().WaitForFramesDelivered(before + (lent ? 2 : 1), 5000));
  }

  // Opens `profile` with the reader, lets it deliver a frame of its first row, takes that frame
  // and holds the reader inside the read of the next one.
  void HoldTheReaderInARead(int profile) {
    OpenProfile(profile, true);
    const CSVideoFormat format = Row(0);
    ASSERT_NO_FATAL_FAILURE(RequestAndAwaitFrameAhead(format));
    driver().HoldReads(true);
    Capture(format);
    ASSERT_TRUE(driver().WaitForHeldRead(5000));
    ASSERT_EQ(driver().ReadsInProgress(), 1);
  }
};

// What the reader compares to keep a ready frame: the window and the frame's geometry.
bool SameGeometry(const CSVideoFormat& a, const CSVideoFormat& b) {
  return a.SensorLeft == b.SensorLeft && a.SensorTop == b.SensorTop &&
         a.FrameWidth == b.FrameWidth && a.FrameHeight == b.FrameHeight &&
         a.RightMargin == b.RightMargin;
}

// Trailing bytes the reader copies behind the image.
uint32_t CopiedTrailer(int profile) { return profile <= 2 ? 1 : 16; }

TEST_F(CaptureTest, ClosedTransportZeroesTheImageOnly) {
  CSVideoFormat format{};
  format.FrameWidth = 100;
  format.FrameHeight = 20;
  EXPECT_EQ(Capture(format), 0);
  for (uint32_t i = 0; i < 2000; ++i) ASSERT_EQ(frame_[i], 0) << i;
  EXPECT_EQ(frame_[2000], kUntouched);
}

TEST_F(CaptureTest, BadArgumentsAreRefused) {
  OpenProfile(3, false);
  CSVideoFormat format = Row(0);
  EXPECT_EQ(transport_.GetFrame(nullptr, &format, 200, 1000), 0);
  EXPECT_EQ(transport_.GetFrame(frame_.data(), nullptr, 200, 1000), 0);
  for (const auto& [width, height] :
       {std::pair{0, 10}, std::pair{10, -1}, std::pair{65536, 65536}}) {
    format.FrameWidth = width;
    format.FrameHeight = height;
    EXPECT_EQ(Capture(format), 0) << width << " x " << height;
  }
  EXPECT_EQ(driver().ReadsTotal(), 0);
  EXPECT_EQ(frame_[0], kUntouched);
}

TEST_F(CaptureTest, EveryRowOfEveryProfileArrivesInTheCallersThread) {
  // Whether the driver reads whole frames or not, it fills whole packets only.
  for (const uint8_t wholeFrame : {0, 1}) {
    for (int profile = 0; profile < 6; ++profile) {
      SCOPED_TRACE("profile " + std::to_string(profile) + (wholeFrame ? " whole frames" : ""));
      driver().Reset();
      driver().SetPacketSize(1023, wholeFrame);
      OpenProfile(profile, false);
      for (int row = 0; row < record_.RowCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const CSVideoFormat format = Row(row);
        const uint32_t image = ImageBytes(format);
        ClearFrame();
        ASSERT_EQ(Capture(format), 1);
        EXPECT_EQ(driver().FrameIn(frame_.data(), image),
                  static_cast<uint32_t>(driver().CaptureCommands()));
        // The read runs on to the end of the last packet and no further.
        const uint32_t readEnd = (image + 1022) / 1023 * 1023;
        EXPECT_NE(frame_[readEnd - 1], kUntouched);
        EXPECT_EQ(frame_[readEnd], kUntouched);
      }
      transport_.Close();
    }
  }
}

TEST_F(CaptureTest, EveryRowOfEveryProfileArrivesThroughTheReader) {
  for (int profile = 0; profile < 6; ++profile) {
    SCOPED_TRACE("profile " + std::to_string(profile));
    driver().Reset();
    driver().PressKey(0x5A);  // the camera's status bytes behind every image
    OpenProfile(profile, true);
    for (int row = 0; row < record_.RowCount; ++row) {
      SCOPED_TRACE("row " + std::to_string(row));
      const CSVideoFormat format = Row(row);
      const uint32_t image = ImageBytes(format);
      // The reader is idle here, holding a frame of the row before. A request of another
      // geometry drops it and lends this buffer, into which a frame the reader begins within
      // that millisecond comes; either way the reader then reads exactly one frame ahead.
      ClearFrame();
      const uint32_t before = driver().FramesDelivered();
      Capture(format);
      const bool lent = (row == 0 || !SameGeometry(format, Row(row - 1))) &&
                        driver().FrameIn(frame_.data(), image) != 0;
      ASSERT_TRUE(driver().WaitForFramesDelivered(before + (lent ? 2 : 1), 5000));
      ClearFrame();
      const uint32_t consumed = driver().FramesDelivered();
      EXPECT_EQ(Capture(format), 0);
      EXPECT_NE(driver().FrameIn(frame_.data(), image), 0u);
      // The trailing area as far as the reads reached it.
      const uint32_t copied = image + CopiedTrailer(profile);
      const uint32_t readEnd = (image + 1022) / 1023 * 1023;
      for (uint32_t i = image; i < std::min(copied, readEnd); ++i) ASSERT_EQ(frame_[i], 0x5A) << i;
      EXPECT_EQ(frame_[copied], kUntouched) << "copied past the trailing area";
      // The slot emptied, the reader reads one more and is idle again.
      ASSERT_TRUE(driver().WaitForFramesDelivered(consumed + 1, 5000));
    }
    transport_.Close();
  }
}

TEST_F(CaptureTest, FirstRequestReturnsZeroAndLendsTheBuffer) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    driver().Reset();
    OpenProfile(4, true);
    const CSVideoFormat format = Row(0);
    EXPECT_EQ(Capture(format), 0);
    // Whatever the reader read into the caller's buffer had ended when the call returned.
    bool lent = false;
    for (const uint8_t* target : driver().ReadTargets()) {
      lent = lent || (target >= frame_.data() && target < frame_.data() + frame_.size());
    }
    if (lent) {
      EXPECT_NE(driver().FrameIn(frame_.data(), ImageBytes(format)), 0u);
    } else {
      EXPECT_EQ(frame_[0], kUntouched);
    }
    transport_.Close();
    ClearFrame();
  }
}

TEST_F(CaptureTest, GeometryChangeDropsTheReadyFrameAndExposureChangeKeepsIt) {
  OpenProfile(3, true);
  const CSVideoFormat large = Row(0);
  const CSVideoFormat small = Row(1);

  ASSERT_NO_FATAL_FAILURE(RequestAndAwaitFrameAhead(large));
  ClearFrame();
  uint32_t before = driver().FramesDelivered();
  Capture(large, 350, 2000);  // other shutter and gain, same window: the ready frame is taken
  const uint32_t ready = driver().FrameIn(frame_.data(), ImageBytes(large));
  EXPECT_NE(ready, 0u);
  EXPECT_EQ(frame_[ImageBytes(large) + 16], kUntouched);

  // The slot emptied, the reader reads one more ahead.
  ASSERT_TRUE(driver().WaitForFramesDelivered(before + 1, 5000));
  ClearFrame();
  before = driver().FramesDelivered();
  Capture(small);  // a ready frame of the old window must not be handed out
  EXPECT_EQ(driver().FrameIn(frame_.data(), ImageBytes(large)), 0u);
  const bool lent = frame_[0] != kUntouched;
  if (lent) {
    EXPECT_NE(driver().FrameIn(frame_.data(), ImageBytes(small)), 0u) << "only a frame lent";
  }
  // The next capture command carries the new window.
  ASSERT_TRUE(driver().WaitForFramesDelivered(before + (lent ? 2 : 1), 5000));
  const std::vector<TransportCommand> writes = driver().Writes();
  EXPECT_EQ(writes.back().EndColumn, 340);
  EXPECT_EQ(writes.back().EndLine, 242);
}

TEST_F(CaptureTest, WindowTooLargeToReadAheadIsReadInTheCallersThread) {
  OpenProfile(3, true);
  CSVideoFormat format = Row(0);
  format.FrameWidth = 1400;
  format.FrameHeight = 1200;  // 1,680,000 bytes, more than the reader's buffer holds
  std::vector<uint8_t> frame(1400 * 1200 + 1023);
  EXPECT_EQ(transport_.GetFrame(frame.data(), &format, 200, 1800), 1);
  EXPECT_NE(driver().FrameIn(frame.data(), 1400 * 1200), 0u);
}

// Profile 2 with its key byte at the end of the status area.
int ProfileWithLateKeyByte(uint32_t id, char* buffer, int size) {
  if (id == ProfileStringId(2, kModeLine)) {
    return std::snprintf(buffer, static_cast<size_t>(size), "0,0,15,512");
  }
  return BuiltInString(id, buffer, size);
}

TEST_F(CaptureTest, KeyByteBehindTheReadersBufferIsReadInTheCallersThread) {
  Transport transport(ProfileWithLateKeyByte);
  SetUsb("auto scan", 0);
  SetUsb("selected device number", 2);
  driver().AddChannel(ChannelOf(2));
  driver().SetImageRule(CameraOf(2));
  driver().SetPacketSize(1024);
  ASSERT_EQ(transport.Open(&record_), 1);
  // The image and its one copied byte fit the reader's buffer; the key byte lies past its end.
  CSVideoFormat format = Row(0);
  format.SensorLeft = 0;
  format.SensorTop = 0;
  format.FrameWidth = 1277;
  format.FrameHeight = 1283;
  const uint32_t image = ImageBytes(format);
  ASSERT_LT(image + 1, kFrameBufferSize);
  ASSERT_GT(image + 16, kFrameBufferSize);
  std::vector<uint8_t> frame(image + 1024);
  EXPECT_EQ(transport.GetFrame(frame.data(), &format, 200, 600), 1);
  EXPECT_NE(driver().FrameIn(frame.data(), image), 0u);
}

TEST_F(CaptureTest, ReaderSendsTheRequestedExposure) {
  OpenProfile(3, true);
  ASSERT_NO_FATAL_FAILURE(RequestAndAwaitFrameAhead(Row(0), 200, 1800));
  const TransportCommand command = driver().Writes().back();
  EXPECT_EQ(command.Shutter, 368);
  EXPECT_EQ(command.Gain, 96);
  EXPECT_EQ(command.StartColumn, 7);
  EXPECT_EQ(command.ModeByte, 8);
}

TEST_F(CaptureTest, KeyByteCausesOneKeyResetUnlessDisabled) {
  struct Case {
    int profile;
    DWORD keyDisable;
    int resets;
    uint8_t reported;  // request 0x8001 after the first frame
  };
  const Case cases[] = {
      {3, 0, 1, 0x01}, {4, 0, 1, 0x01},
      {2, 0, 1, 0x01}, {3, 1, 0, 0x00},  // ignored, and hidden from request 0x8001
      {3, 2, 0, 0x01},                   // ignored, but only 1 hides it
      {0, 0, 0, 0x00}, {1, 0, 0, 0x00},  // no key byte behind these images
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.profile) + " key disable " +
                 std::to_string(c.keyDisable));
    driver().Reset();
    RegDeleteKeyA(HKEY_CURRENT_USER, kUsbKey);
    SetUsb("key disable", c.keyDisable);
    OpenProfile(c.profile, false);
    driver().PressKey(0x01);
    ASSERT_EQ(Capture(Row(0)), 1);
    uint8_t key = 0xFF;
    EXPECT_EQ(transport_.SystemInformation(kGetKeyByte, &key), 1);
    EXPECT_EQ(key, c.reported);
    ASSERT_EQ(Capture(Row(0)), 1);  // the latch was cleared by the reset, if any
    EXPECT_EQ(driver().KeyResets(), c.resets);

    if (c.resets == 1) {
      // The reset is the frame's own command with the key-reset opcode.
      const std::vector<TransportCommand> writes = driver().Writes();
      TransportCommand capture = writes[1];
      TransportCommand reset = writes[2];
      EXPECT_EQ(reset.Opcode, kTransportOpcodeKeyReset);
      capture.Opcode = kTransportOpcodeKeyReset;
      EXPECT_EQ(std::memcmp(&capture, &reset, sizeof reset), 0);
    }
    transport_.Close();
  }
}

TEST_F(CaptureTest, ReaderHandlesTheKeyToo) {
  SetUsb("key disable", 0);
  OpenProfile(3, true);
  driver().PressKey(0x01);
  ASSERT_NO_FATAL_FAILURE(RequestAndAwaitFrameAhead(Row(0)));
  transport_.Close();
  EXPECT_EQ(driver().KeyResets(), 1);
}

TEST_F(CaptureTest, FailedReadReturnsZeroWithoutKeyHandling) {
  SetUsb("key disable", 0);
  OpenProfile(3, false);
  driver().PressKey(0x01);
  driver().FailReads(true);
  EXPECT_EQ(Capture(Row(0)), 0);
  EXPECT_EQ(driver().ReadsTotal(), 1) << "reading stops at the failed read";
  EXPECT_EQ(driver().KeyResets(), 0);
}

TEST_F(CaptureTest, TimingLineInTheCallersThread) {
  lumo::base::TestClock clock(50000, SYSTEMTIME{2026, 1, 0, 5, 10, 0, 0, 0});
  SetUsb("show key state", 1);
  OpenProfile(3, false);
  char line[kTimingLineSize];
  clock.Advance(100);
  ASSERT_EQ(Capture(Row(0)), 1);
  ASSERT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
  EXPECT_STREQ(line, "[ 0h] 10.0 - 10.0 [ 0.0] now 10.0fps");

  // Off: the line stays as it was.
  EXPECT_EQ(Request(kSetTimingDisplay, 0), 1);
  clock.Advance(50);
  ASSERT_EQ(Capture(Row(0)), 1);
  ASSERT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
  EXPECT_STREQ(line, "[ 0h] 10.0 - 10.0 [ 0.0] now 10.0fps");

  // On again: a new window from now.
  EXPECT_EQ(Request(kSetTimingDisplay, 1), 1);
  clock.Advance(250);
  ASSERT_EQ(Capture(Row(0)), 1);
  ASSERT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
  EXPECT_STREQ(line, "[ 0h]  4.0 -  4.0 [ 0.0] now  4.0fps");
}

TEST_F(CaptureTest, TimingLineFromTheReader) {
  SetUsb("show key state", 1);
  OpenProfile(4, true);
  ASSERT_NO_FATAL_FAILURE(RequestAndAwaitFrameAhead(Row(0)));
  Capture(Row(0));  // waits for the reader to finish that frame
  char line[kTimingLineSize];
  ASSERT_EQ(transport_.SystemInformation(kGetTimingLine, line), 1);
  EXPECT_TRUE(std::regex_match(line, std::regex(R"(\[ 0h\] +\d+\.\d - +\d+\.\d \[ +\d+\.\d\] )"
                                                R"(now +\d+\.\dfps)")))
      << line;
}

TEST_F(CaptureTest, ReaderPollsSlowlyAfterLargeFramesOfTheL1Only) {
  struct Case {
    int profile;
    int row;
    bool slow;
  };
  const Case cases[] = {
      {3, 0, true},   // 660 x 482
      {5, 0, true},   // 420 x 302
      {3, 2, false},  // 180 x 122, no more than 30000 bytes
      {4, 0, false},  // 326 x 242, but an S2
  };
  using std::chrono::milliseconds;
  for (const Case& c : cases) {
    SCOPED_TRACE("profile " + std::to_string(c.profile) + " row " + std::to_string(c.row));
    driver().Reset();
    OpenProfile(c.profile, true);
    const CSVideoFormat format = Row(c.row);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (driver().CaptureCommands() < 6 && std::chrono::steady_clock::now() < until) {
      Capture(format);  // takes every frame as soon as it is ready
    }
    transport_.Close();
    const auto times = driver().CaptureTimes();
    ASSERT_GE(times.size(), 6u);
    auto shortest = milliseconds::max();
    for (size_t i = 1; i < times.size(); ++i) {
      shortest =
          std::min(shortest, std::chrono::duration_cast<milliseconds>(times[i] - times[i - 1]));
    }
    // A reader that polls fast takes a frame within the slow poll at least once.
    if (c.slow) {
      EXPECT_GE(shortest, milliseconds(80));
    } else {
      EXPECT_LT(shortest, milliseconds(80));
    }
  }
}

TEST_F(CaptureTest, CloseWaitsForTheReaderToEnd) {
  ASSERT_NO_FATAL_FAILURE(HoldTheReaderInARead(4));

  std::atomic<bool> closed{false};
  std::thread closer([&] {
    transport_.Close();
    closed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(closed) << "close returned while the reader was reading";
  EXPECT_TRUE(driver().ChannelOpen()) << "the channel went while the reader used it";
  driver().HoldReads(false);
  closer.join();

  EXPECT_EQ(driver().ReadsInProgress(), 0);
  EXPECT_FALSE(driver().ChannelOpen());
  const int reads = driver().ReadsTotal();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(driver().ReadsTotal(), reads) << "the reader still runs";
}

TEST_F(CaptureTest, OpenAgainWhileTheReaderReads) {
  ASSERT_NO_FATAL_FAILURE(HoldTheReaderInARead(3));

  // The second open reloads the profile the reader's loop consults; it must wait for the frame.
  DeviceProfile again{};
  std::atomic<int32_t> opened{-1};
  std::thread opener([&] { opened = transport_.Open(&again); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  driver().HoldReads(false);
  opener.join();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::memcmp(&again, &record_, sizeof again), 0);

  ClearFrame();
  Capture(Row(0));  // the frame the reader finished meanwhile
  EXPECT_NE(driver().FrameIn(frame_.data(), ImageBytes(Row(0))), 0u);
}

TEST_F(CaptureTest, CapturesAllocateNothing) {
  SetUsb("show key state", 1);
  SetUsb("key disable", 0);
  for (const bool multiThread : {false, true}) {
    SCOPED_TRACE(multiThread ? "reader" : "caller");
    driver().Reset();
    OpenProfile(4, multiThread);
    const CSVideoFormat format = Row(2);
    Capture(format);  // the first frame may set up what the platform keeps per thread
    AllocationCounter counter;
    for (int i = 0; i < 40; ++i) {
      driver().PressKey(i % 2);
      Capture(format, 200 + i, 1000 + i);
    }
    EXPECT_EQ(counter.Count(), 0u);
    transport_.Close();
  }
}

TEST_F(CaptureTest, OpenCaptureCloseLoop) {
  SetUsb("show key state", 1);
  SetUsb("key disable", 0);
  driver().AddChannel(ChannelOf(3));
  driver().SetImageRule(CameraOf(3));
  for (int round = 0; round < 20; ++round) {
    SetUsb("TransMode", round % 4 == 3 ? 0 : 1);
    ASSERT_EQ(transport_.Open(&record_), 1);
    driver().PressKey(round % 2 == 0 ? 1 : 0);
    for (int i = 0; i < 3 + round % 3; ++i) {
      Capture(Row((round + i) % record_.RowCount), 100 + i, 1000 + round);
      char line[kTimingLineSize];
      transport_.SystemInformation(kGetTimingLine, line);
      uint8_t key = 0;
      transport_.SystemInformation(kGetKeyByte, &key);
    }
    transport_.Close();
    ASSERT_FALSE(driver().ChannelOpen());
  }
}

}  // namespace
}  // namespace lumo::transport::test
