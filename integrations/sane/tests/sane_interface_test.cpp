// The backend's SANE interface in the process, as SANE's dll backend calls it: the device list,
// the choice among several cameras, scans read in any buffer size, blocking or not, and a status
// for every call whatever its order or arguments.
#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <thread>

#include "integrations/sane/option_set.h"
#include "integrations/sane/sane_lumo.h"
#include "integrations/sane/tests/sane_session.h"
#include "tests/capture_harness.h"

namespace lumo::sane::test {
namespace {

// The defaulted comparison lets whole lists be compared, order included.
struct Listed {
  std::string name;
  std::string vendor;
  std::string model;
  std::string type;
  bool operator==(const Listed&) const = default;
};

// Copies the strings out, because the backend owns the array and may replace it at the next call.
// The array ends with a null pointer.
std::vector<Listed> ListDevices() {
  const SANE_Device** devices = nullptr;
  EXPECT_EQ(sane_lumo_get_devices(&devices, SANE_TRUE), SANE_STATUS_GOOD);
  std::vector<Listed> listed;
  for (; devices != nullptr && *devices != nullptr; ++devices) {
    listed.push_back({(*devices)->name, (*devices)->vendor, (*devices)->model, (*devices)->type});
  }
  return listed;
}

SANE_Parameters Parameters(SANE_Handle handle) {
  SANE_Parameters parameters{};
  EXPECT_EQ(sane_lumo_get_parameters(handle, &parameters), SANE_STATUS_GOOD);
  return parameters;
}

// A complete picture means that reading ended with EOF and that the byte count agrees with the
// announced parameters, no more and no less. An RGB picture of 320x240 would be 960 times 240, or
// 230400 bytes.
void ExpectWholePicture(SANE_Handle handle, const ReadResult& read) {
  const SANE_Parameters p = Parameters(handle);
  EXPECT_EQ(read.status, SANE_STATUS_EOF);
  EXPECT_EQ(read.bytes.size(), static_cast<size_t>(p.bytes_per_line) * p.lines);
}

// Three cameras, two of one model: the transport alone would always open the first of them.
TEST(SaneInterface, EveryAttachedCameraIsListedAndEachCanBeChosen) {
  // The two L1 differ only in their place in the list, so the device name is that place: "0", "1"
  // or "2".
  PluggedCameras cameras({"L1", "S2", "L1"});
  InitialisedBackend backend;
  const std::vector<Listed> expected = {{"0", "Orvik", "Vistrel LUMO-L1", "webcam"},
                                        {"1", "Orvik", "Vistrel LUMO-S2", "webcam"},
                                        {"2", "Orvik", "Vistrel LUMO-L1", "webcam"}};
  EXPECT_EQ(ListDevices(), expected);

  for (size_t chosen = 0; chosen < expected.size(); ++chosen) {
    SANE_Handle handle = nullptr;
    ASSERT_EQ(sane_lumo_open(expected[chosen].name.c_str(), &handle), SANE_STATUS_GOOD);
    EXPECT_EQ(ListDevices(), expected) << "the open camera stays listed";
    std::vector<uint32_t> before;
    // Counts are taken after the open and just before the start, so only the frames of this scan
    // make a difference.
    for (size_t i = 0; i < expected.size(); ++i) before.push_back(cameras.FramesSent(i));
    ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
    ExpectWholePicture(handle, ReadAll(handle, 32768));
    for (size_t i = 0; i < expected.size(); ++i) {
      if (i == chosen) {
        // The picture alone would not tell the two L1 apart. The frame counts do: the chosen
        // camera must have sent more, the others exactly as many as before.
        EXPECT_GT(cameras.FramesSent(i), before[i]) << "camera " << i << " took no picture";
      } else {
        EXPECT_EQ(cameras.FramesSent(i), before[i]) << "camera " << i << " was used for " << chosen;
      }
    }
    sane_lumo_close(handle);
  }
}

// Holding the L1 open leaves the S1 behind it too little of the bus; the open must fail rather
// than fall through to the camera after it.
TEST(SaneInterface, ACameraThatCannotOpenBesideTheOnesBeforeItIsNotReplacedByAnother) {
  PluggedCameras cameras({"L1", "S1", "S2"});
  InitialisedBackend backend;
  SANE_Handle handle = nullptr;
  EXPECT_EQ(sane_lumo_open("1", &handle), SANE_STATUS_IO_ERROR);
  // The S2 sent nothing, so the failed open did not reach it in place of the S1.
  EXPECT_EQ(cameras.FramesSent(2), 0u);
  // The failure leaves the backend usable, and the S2 can still be opened by its own name.
  ASSERT_EQ(sane_lumo_open("2", &handle), SANE_STATUS_GOOD);
  sane_lumo_close(handle);
}

TEST(SaneInterface, ReadsDeliverThePictureInAnyBufferSize) {
  PluggedCameras cameras({"S1"});
  InitialisedBackend backend;
  SANE_Handle handle = nullptr;
  ASSERT_EQ(sane_lumo_open("", &handle), SANE_STATUS_GOOD);
  // From a single byte per call to a buffer of more than four million bytes. Sizes such as 7 and
  // 1000 make reads end in the middle of a pixel or line, where the next must carry on.
  for (SANE_Int chunk : {1, 7, 1000, 230400, 1 << 22}) {
    ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD) << chunk;
    ExpectWholePicture(handle, ReadAll(handle, chunk));
    // Reading on after the end must repeat EOF with a length of 0, not start the picture again or
    // fail.
    SANE_Byte byte = 0;
    SANE_Int length = -1;
    EXPECT_EQ(sane_lumo_read(handle, &byte, 1, &length), SANE_STATUS_EOF) << "stays at the end";
    EXPECT_EQ(length, 0);
    // Ends the finished scan; the same handle then starts the next one.
    sane_lumo_cancel(handle);
  }
  sane_lumo_close(handle);
}

// Follows the loop of a program that sleeps in poll and reads only when the descriptor is ready.
TEST(SaneInterface, ANonBlockingReadWaitsOnTheSelectDescriptor) {
  PluggedCameras cameras({"L1"});
  InitialisedBackend backend;
  SANE_Handle handle = nullptr;
  ASSERT_EQ(sane_lumo_open("0", &handle), SANE_STATUS_GOOD);
  ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
  // Has to come after the start: the mode and the descriptor belong to a running scan and are
  // refused before it.
  ASSERT_EQ(sane_lumo_set_io_mode(handle, SANE_TRUE), SANE_STATUS_GOOD);
  SANE_Int fd = -1;
  ASSERT_EQ(sane_lumo_get_select_fd(handle, &fd), SANE_STATUS_GOOD);
  ReadResult read;
  std::vector<SANE_Byte> buffer(65536);
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    // Waits without a timeout, so a job that ended without waking the descriptor would hang the
    // test here.
    ASSERT_EQ(poll(&ready, 1, -1), 1);
    SANE_Int length = -1;
    read.status =
        sane_lumo_read(handle, buffer.data(), static_cast<SANE_Int>(buffer.size()), &length);
    if (read.status != SANE_STATUS_GOOD) break;
    // Only the first length bytes are new; the rest of the buffer is left from earlier reads.
    read.bytes.insert(read.bytes.end(), buffer.begin(), buffer.begin() + length);
  }
  ExpectWholePicture(handle, read);
  sane_lumo_close(handle);
}

// Goes through the life of the backend in order: before the initialisation, with handles that are
// none, with bad arguments, before and during a scan, and after sane_exit. A program must get a
// status each time, not a crash.
TEST(SaneInterface, CallsOutOfOrderOrWithBadArgumentsReturnAStatus) {
  PluggedCameras cameras({"S2"});
  const SANE_Device** devices = nullptr;
  SANE_Handle handle = nullptr;
  EXPECT_EQ(sane_lumo_get_devices(&devices, SANE_FALSE), SANE_STATUS_INVAL) << "before init";
  EXPECT_EQ(sane_lumo_open("", &handle), SANE_STATUS_INVAL) << "before init";

  InitialisedBackend backend;
  // Its address serves as a handle that is not null but was not given out by the backend.
  int notAHandle = 0;
  SANE_Byte byte = 0;
  SANE_Int length = -1;
  SANE_Int fd = -1;
  SANE_Parameters parameters{};
  for (SANE_Handle bad :
       {static_cast<SANE_Handle>(nullptr), static_cast<SANE_Handle>(&notAHandle)}) {
    EXPECT_EQ(sane_lumo_get_option_descriptor(bad, 0), nullptr);
    EXPECT_EQ(sane_lumo_control_option(bad, 0, SANE_ACTION_GET_VALUE, &fd, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_EQ(sane_lumo_get_parameters(bad, &parameters), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_lumo_start(bad), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_lumo_read(bad, &byte, 1, &length), SANE_STATUS_INVAL);
    // The length starts at -1, so this shows that a refused read still sets it to 0.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(sane_lumo_set_io_mode(bad, SANE_TRUE), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_lumo_get_select_fd(bad, &fd), SANE_STATUS_INVAL);
    // These two return nothing; the test is that they come back at all.
    sane_lumo_cancel(bad);
    sane_lumo_close(bad);
  }
  EXPECT_EQ(sane_lumo_get_devices(nullptr, SANE_FALSE), SANE_STATUS_INVAL);
  EXPECT_EQ(sane_lumo_open("", nullptr), SANE_STATUS_INVAL);
  // A well-formed number with no camera behind it, and below it a name that is no number.
  EXPECT_EQ(sane_lumo_open("7", &handle), SANE_STATUS_INVAL) << "no such camera";
  EXPECT_EQ(sane_lumo_open("lumo", &handle), SANE_STATUS_INVAL);

  ASSERT_EQ(sane_lumo_open(nullptr, &handle), SANE_STATUS_GOOD) << "the first camera";
  SANE_Handle second = nullptr;
  // One open handle is enough to make the second open busy; no scan needs to be running.
  EXPECT_EQ(sane_lumo_open("0", &second), SANE_STATUS_DEVICE_BUSY) << "one controller";
  EXPECT_EQ(sane_lumo_read(handle, &byte, 1, &length), SANE_STATUS_INVAL) << "before start";
  EXPECT_EQ(sane_lumo_set_io_mode(handle, SANE_TRUE), SANE_STATUS_INVAL) << "before start";
  EXPECT_EQ(sane_lumo_get_select_fd(handle, &fd), SANE_STATUS_INVAL) << "before start";
  EXPECT_EQ(sane_lumo_get_parameters(handle, nullptr), SANE_STATUS_INVAL);
  sane_lumo_cancel(handle);  // nothing to cancel
  ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
  // The flag must be SANE_TRUE or SANE_FALSE, the same rule as for options.
  EXPECT_EQ(sane_lumo_set_io_mode(handle, 3), SANE_STATUS_INVAL);
  EXPECT_EQ(sane_lumo_read(handle, nullptr, 1, &length), SANE_STATUS_INVAL);
  EXPECT_EQ(sane_lumo_read(handle, &byte, 1, nullptr), SANE_STATUS_INVAL);
  EXPECT_EQ(sane_lumo_read(handle, &byte, -1, &length), SANE_STATUS_INVAL);
  // The refused calls above took nothing from the scan, so the whole picture is still there to
  // read.
  ExpectWholePicture(handle, ReadAll(handle, 4096));

  // An empty area cannot be scanned.
  SANE_Word corner = 5;
  // With both corners at 5 the width is 0. Setting them is allowed, and only the start refuses.
  ASSERT_EQ(sane_lumo_control_option(handle, kTopLeftX, SANE_ACTION_SET_VALUE, &corner, nullptr),
            SANE_STATUS_GOOD);
  ASSERT_EQ(
      sane_lumo_control_option(handle, kBottomRightX, SANE_ACTION_SET_VALUE, &corner, nullptr),
      SANE_STATUS_GOOD);
  EXPECT_EQ(sane_lumo_start(handle), SANE_STATUS_INVAL);

  // sane_exit closes what is open; the backend starts again after it.
  sane_lumo_exit();
  EXPECT_EQ(sane_lumo_start(handle), SANE_STATUS_INVAL) << "a handle of before sane_exit";
  // Called directly because the guard object above initialised the backend only once.
  ASSERT_EQ(sane_lumo_init(nullptr, nullptr), SANE_STATUS_GOOD);
  ASSERT_EQ(sane_lumo_open("0", &handle), SANE_STATUS_GOOD);
  sane_lumo_close(handle);
  // The handle is already closed, so the second close has to do nothing.
  sane_lumo_close(handle);
}

// Covers a controller held by other code in the same process, first at the open and then at the
// start.
TEST(SaneInterface, ACameraOpenElsewhereInTheProgramIsBusy) {
  PluggedCameras cameras({"L1"});
  InitialisedBackend backend;
  SANE_Handle handle = nullptr;
  {
    // Lives only to the end of the block, which frees the controller for the open that follows.
    lumo::test::OpenController elsewhere(1);
    ASSERT_TRUE(elsewhere.IsOpen());
    EXPECT_EQ(sane_lumo_open("0", &handle), SANE_STATUS_DEVICE_BUSY);
  }
  ASSERT_EQ(sane_lumo_open("0", &handle), SANE_STATUS_GOOD);
  {
    lumo::test::OpenController elsewhere(1);
    // Succeeds although the SANE handle is open: between scans the backend does not hold the
    // controller, so the conflict comes up only at the start.
    ASSERT_TRUE(elsewhere.IsOpen());
    EXPECT_EQ(sane_lumo_start(handle), SANE_STATUS_DEVICE_BUSY);
  }
  // The failed start leaves the handle fit for another try.
  ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
  ExpectWholePicture(handle, ReadAll(handle, 65536));
  sane_lumo_close(handle);
}

// Read from the main thread, cancelled from another, whichever comes first.
TEST(SaneInterface, ACancelFromAnotherThreadEndsTheScanAndTheNextOneWorks) {
  PluggedCameras cameras({"L1"});
  const RealtimeBus realtime;
  // 100000 frames and 600000 ms, or ten minutes, keep the warm-up limits from ending the scan
  // before the cancel arrives.
  InitialisedBackend backend("warm-up-frames 100000\nwarm-up-time 600000\n");
  SANE_Handle handle = nullptr;
  ASSERT_EQ(sane_lumo_open("0", &handle), SANE_STATUS_GOOD);
  // The second round shows that a cancelled scan leaves the handle able to start again.
  for (int scan = 0; scan < 2; ++scan) {
    ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
    std::thread canceller([&] { sane_lumo_cancel(handle); });
    SANE_Byte byte = 0;
    SANE_Int length = -1;
    // Blocks until the cancel takes effect, or returns at once if it came first. Both give the
    // same status.
    const SANE_Status status = sane_lumo_read(handle, &byte, 1, &length);
    // Joined before the checks, so the canceller is done with the handle before the next round or
    // the close.
    canceller.join();
    EXPECT_EQ(status, SANE_STATUS_CANCELLED);
    // The cancelled state lasts until the next start, and the read delivers no bytes.
    EXPECT_EQ(sane_lumo_read(handle, &byte, 1, &length), SANE_STATUS_CANCELLED);
    EXPECT_EQ(length, 0);
  }
  sane_lumo_close(handle);
}

// One way of running the transport; the name becomes part of the test's name.
struct UnplugCase {
  const char* name;
  uint32_t transMode;  // 1: the transport's reader thread
};

class UnplugDuringAScan : public testing::TestWithParam<UnplugCase> {};

TEST_P(UnplugDuringAScan, GivesAnIoErrorAndTheCameraWorksAgainOncePluggedBack) {
  PluggedCameras cameras({"L1"});
  const RealtimeBus realtime;
  // Limits the warm-up to one second.
  InitialisedBackend backend("warm-up-time 1000\n");
  // Stored before the open, so that the camera is used in this mode from the beginning.
  StoreTransportSetting("TransMode", GetParam().transMode);
  SANE_Handle handle = nullptr;
  ASSERT_EQ(sane_lumo_open("0", &handle), SANE_STATUS_GOOD);
  ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
  cameras.Unplug(0);
  // The start has already succeeded, so the loss of the camera can only be reported by a read.
  EXPECT_EQ(ReadAll(handle, 65536).status, SANE_STATUS_IO_ERROR);
  EXPECT_TRUE(ListDevices().empty());
  // The handle outlives the camera: a start without it gives an I/O error, not an invalid handle.
  EXPECT_EQ(sane_lumo_start(handle), SANE_STATUS_IO_ERROR);

  cameras.Replug(0);
  EXPECT_EQ(ListDevices().size(), 1u);
  // The same handle works again after the replug, without a close and a new open.
  ASSERT_EQ(sane_lumo_start(handle), SANE_STATUS_GOOD);
  ExpectWholePicture(handle, ReadAll(handle, 65536));
  sane_lumo_close(handle);
}

// Runs the test once with TransMode 0 and once with 1, listed as "single" and "multi".
INSTANTIATE_TEST_SUITE_P(ReaderThreadOrNot, UnplugDuringAScan,
                         testing::Values(UnplugCase{"single", 0}, UnplugCase{"multi", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumo::sane::test
