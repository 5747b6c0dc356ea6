// Discovery, binding, open, capture and close against fake transport plug-ins and a fake colour
// library that log every call they receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "controller/tests/camera_profiles.h"
#include "controller/tests/controller_harness.h"
#include "controller/tests/fakes/fake_world.h"
#include "controller/tests/settings_registry.h"
#include "platform/base/faults.h"

namespace lumo::controller_test {
namespace {

// The world is a singleton that outlives each test, so it is reset on both sides. The destructor
// body runs before harness_ is destroyed; anything logged during that teardown is cleared by the
// next test's constructor.
class PlugInLifecycle : public testing::Test {
 protected:
  PlugInLifecycle() {
    world().Reset();
    // Must follow Reset, which would put the default profile back to an empty one.
    world().defaultProfile = S1Profile();
  }
  ~PlugInLifecycle() override { world().Reset(); }

  static FakeWorld& world() { return FakeWorld::Get(); }

  // Loads the controller and forgets the calls made so far.
  const ControllerApi& Load() {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. Only the log is cleared afterwards, so behaviours a test chose before
    // loading stay in force.
    EXPECT_TRUE(harness_.Load());
    world().calls.clear();
    return harness_.api();
  }

  int32_t Open(int32_t threadPermission = 1) {
    RECT rect{};
    return harness_.api().OpenPlugIn(&rect, threadPermission);
  }

  // The plug-in whose OpenTransDLL was called last, or empty.
  std::string Opened() const {
    std::string who;
    for (const Call& call : world().calls) {
      if (call.what == "OpenTransDLL") who = call.who;
    }
    return who;
  }

  // Plug-ins in the order discovery asked them for their names.
  std::vector<std::string> Asked() const {
    // The order comes from the log, so tests can compare against the first plug-in asked without
    // assuming how the folder is listed.
    std::vector<std::string> asked;
    for (const Call& call : world().calls) {
      if (call.what == "GetInfoTransDLL") asked.push_back(call.who);
    }
    return asked;
  }

  // Opens and has the current format described; returns a destination of that format.
  std::vector<uint8_t> OpenWithDescribedFormat() {
    // The open must come first, since the header is filled from the format that the open sets up.
    // Its biSizeImage then gives the buffer exactly one picture's size.
    EXPECT_EQ(Open(), 1);
    BITMAPINFOHEADER header{};
    EXPECT_EQ(harness_.api().InitDestBIHeader(&header), 1);
    return std::vector<uint8_t>(header.biSizeImage);
  }

  // Looks at the last entry only, so a library loaded again after an unload counts as still
  // loaded, and one with no calls at all does not count as unloaded.
  bool Unloaded(const std::string& who) const {
    const std::vector<Call> calls = world().CallsOf(who);
    return !calls.empty() && calls.back().what == "unload";
  }

  // Declared before harness_, so it is constructed first and still exists while the harness is
  // torn down.
  SettingsRegistry registry_;
  ControllerHarness harness_;
};

TEST_F(PlugInLifecycle, OpensAndReportsThePictureOfTheLargestRow) {
  world().defaultProfile = L1Profile();  // row 0: 660 x 482, right margin 16
  harness_.AddPlugIn("FAKEFULL", "BUSA.DLL");
  const ControllerApi& api = Load();
  // Starting from -1 makes the zeros expected for left and top prove that the open wrote them.
  RECT rect{-1, -1, -1, -1};
  ASSERT_EQ(api.OpenPlugIn(&rect, 1), 1);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);
  // The exported value must equal the first argument InitCS received, which is looked up in the
  // log just below.
  EXPECT_EQ(*api.cfa, 768);
  EXPECT_EQ(world().Count("colour", "InitCS"), 1);
  EXPECT_EQ(world()
                .calls[std::find_if(world().calls.begin(), world().calls.end(),
                                    [](const Call& c) { return c.what == "InitCS"; }) -
                       world().calls.begin()]
                .first,
            768);
  // The colour library starts from the stored settings and the profile's exposure.
  EXPECT_EQ(world().colourSource.SourceFilled, 1);
  EXPECT_EQ(world().colourSource.Shutter, 200);
  EXPECT_EQ(world().colourSource.ShutterMax, 600);
  EXPECT_EQ(world().colourFormat.FrameWidth, 660);
  EXPECT_EQ(world().colourFormat.BitCount, 16);
  EXPECT_EQ(api.ClosePlugIn(), 1);
  EXPECT_TRUE(Unloaded("BUSA.DLL"));
  EXPECT_EQ(world().Count("BUSA.DLL", "CloseTransDLL"), 1);
  EXPECT_EQ(world().Count("colour", "ReleaseCS"), 1);
}

// populate is a plain function pointer, so the lambdas in the table cannot capture anything.
struct DiscoveryCase {
  const char* name;
  void (*populate)(ControllerHarness&);
};

// Adds the parameter through WithParamInterface because the base fixture already derives from
// testing::Test; TestWithParam would bring in a second one.
class DiscoveryFailure : public PlugInLifecycle,
                         public testing::WithParamInterface<DiscoveryCase> {};

TEST_P(DiscoveryFailure, OpenFailsAndNothingStaysLoaded) {
  GetParam().populate(harness_);
  // Both behaviours are set for each case but take effect only when a plug-in is added under that
  // file name.
  world().transports["ZERO.DLL"].infoResult = 0;
  world().transports["NOCAMERA.DLL"].openResult = 0;
  const ControllerApi& api = Load();
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(world().Count("colour", "InitCS"), 0);
  // Each library that was loaded must have "unload" as its last call. With no folder or no
  // loadable file the log has no "load" entry and the loop checks nothing.
  for (const Call& call : world().calls) {
    if (call.what == "load") {
      EXPECT_TRUE(Unloaded(call.who)) << call.who;
    }
  }
  EXPECT_EQ(api.ClosePlugIn(), 0);  // still in the loaded state
}

// The cases fail at successive stages: no folder, a file that is no library, no GetInfoTransDLL, a
// zero answer from it, no OpenTransDLL, and an OpenTransDLL that returns 0.
INSTANTIATE_TEST_SUITE_P(
    Folders, DiscoveryFailure,
    testing::Values(
        DiscoveryCase{"NoPlugInFolder", [](ControllerHarness&) {}},
        DiscoveryCase{
            "NotALibrary",
            [](ControllerHarness& h) { h.AddFile("LUMOPLUG/JUNK.DLL", "not a library"); }},
        DiscoveryCase{"NoGetInfoTransDll",
                      [](ControllerHarness& h) { h.AddPlugIn("FAKENOINFO", "NOINFO.DLL"); }},
        DiscoveryCase{"AnswersZero",
                      [](ControllerHarness& h) { h.AddPlugIn("FAKEFULL", "ZERO.DLL"); }},
        DiscoveryCase{"LacksOpenTransDll",
                      [](ControllerHarness& h) { h.AddPlugIn("FAKENOOPEN", "NOOPEN.DLL"); }},
        DiscoveryCase{"NoCamera",
                      [](ControllerHarness& h) { h.AddPlugIn("FAKEFULL", "NOCAMERA.DLL"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Mixes one usable plug-in with each kind of file that discovery passes over, so a failure on one
// of them must not end the search.
TEST_F(PlugInLifecycle, SkipsLibrariesThatDoNotAnswer) {
  harness_.AddFile("LUMOPLUG/JUNK.DLL", "not a library");
  harness_.AddPlugIn("FAKENOINFO", "NOINFO.DLL");
  harness_.AddPlugIn("FAKEFULL", "ZERO.DLL");
  harness_.AddPlugIn("FAKEFULL", "GOOD.DLL");
  harness_.AddFile("LUMOPLUG/README.TXT", "not a plug-in");
  world().transports["ZERO.DLL"].infoResult = 0;
  Load();
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(Opened(), "GOOD.DLL");
  // Every library heard the language flag first, whether or not it then answered.
  EXPECT_EQ(world().CallsOf("NOINFO.DLL")[1].what, "TransDLLSystemInformation");
  // In these calls 3 selects the language flag and the flag itself travels in second.
  EXPECT_EQ(world().CallsOf("NOINFO.DLL")[1].first, 3);
  EXPECT_TRUE(Unloaded("NOINFO.DLL"));
  EXPECT_TRUE(Unloaded("ZERO.DLL"));
}

// The stored driver is compared with the name a plug-in reports, not with its file name, hence the
// explicit names.
TEST_F(PlugInLifecycle, CurrentDriverIsMatchedWithoutCase) {
  harness_.AddPlugIn("FAKEFULL", "ONE.DLL");
  harness_.AddPlugIn("FAKEFULL", "TWO.DLL");
  world().transports["ONE.DLL"].name = "Alpha Bus";
  world().transports["TWO.DLL"].name = "Beta Bus";
  registry_.SetText("Current Driver", "BETA bus", false);
  Load();
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(Opened(), "TWO.DLL");
}

TEST_F(PlugInLifecycle, UnknownOrMissingCurrentDriverTakesTheFirstFound) {
  harness_.AddPlugIn("FAKEFULL", "ONE.DLL");
  harness_.AddPlugIn("FAKEFULL", "TWO.DLL");
  const ControllerApi& api = Load();
  ASSERT_EQ(Open(), 1);
  // Compared with the first plug-in asked rather than with ONE.DLL, so the test does not depend on
  // the folder's listing order.
  EXPECT_EQ(Opened(), Asked().front());
  ASSERT_EQ(api.ClosePlugIn(), 1);

  registry_.SetText("Current Driver", "Gamma Bus", true);
  // Without this, Asked().front() would still come from the first open.
  world().calls.clear();
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(Opened(), Asked().front());
}

TEST_F(PlugInLifecycle, DiscoveryStopsAfterThirtyTwoPlugIns) {
  for (int i = 0; i < 33; ++i) harness_.AddPlugIn("FAKEFULL", "P" + std::to_string(i) + ".DLL");
  const ControllerApi& api = Load();
  ASSERT_EQ(Open(), 1);
  const std::vector<std::string> asked = Asked();
  ASSERT_EQ(asked.size(), 32u);
  std::string left;
  // Finds the one library that was never asked by comparing names, because which of the 33 is left
  // out depends on the listing order.
  for (int i = 0; i < 33; ++i) {
    const std::string name = "P" + std::to_string(i) + ".DLL";
    if (std::find(asked.begin(), asked.end(), name) == asked.end()) left = name;
  }
  ASSERT_FALSE(left.empty());
  EXPECT_TRUE(world().CallsOf(left).empty()) << "the 33rd library is not even loaded";
  ASSERT_EQ(api.ClosePlugIn(), 1);

  // Choosing the one left out falls back to the first listed.
  registry_.SetText("Current Driver", left.c_str(), false);
  world().calls.clear();
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(Opened(), Asked().front());
}

TEST_F(PlugInLifecycle, ThreadPermissionIsCappedAtOne) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  // Only the upper end is limited: 5 is sent as 1, while 0 and -1 go through unchanged.
  for (const auto& [given, sent] : {std::pair{5, 1}, {1, 1}, {0, 0}, {-1, -1}}) {
    SCOPED_TRACE(given);
    world().calls.clear();
    ASSERT_EQ(Open(given), 1);
    std::vector<Call> open;
    for (const Call& call : world().CallsOf("BUS.DLL")) {
      // Leaves out the language flag sent during discovery. What remains must be exactly three
      // calls in order: selector 1 with the permission, selector 16 with 1, then OpenTransDLL.
      if (call.what == "TransDLLSystemInformation" && call.first != 3) open.push_back(call);
      if (call.what == "OpenTransDLL") open.push_back(call);
    }
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].first, 1);
    EXPECT_EQ(open[0].second, sent);
    EXPECT_EQ(open[1].first, 16);
    EXPECT_EQ(open[1].second, 1);
    EXPECT_EQ(open[2].what, "OpenTransDLL");
    ASSERT_EQ(api.ClosePlugIn(), 1);
  }
}

TEST_F(PlugInLifecycle, OptionalEntryPointsMayBeMissing) {
  harness_.AddPlugIn("FAKEMINIMAL", "MIN.DLL");
  const ControllerApi& api = Load();
  ASSERT_EQ(Open(), 1);
  char text[32];
  // Filled with a non-zero byte so the check below proves that all 32 bytes were cleared, even
  // though the call answers 0.
  std::memset(text, 0xAA, sizeof(text));
  EXPECT_EQ(api.GetHardwareInfo(text, sizeof(text)), 0);
  EXPECT_TRUE(std::all_of(text, text + sizeof(text), [](char c) { return c == 0; }));
  int32_t value = 0;
  EXPECT_EQ(api.TransDLLSystemInfo(2, &value), 0);
}

// Makes the same calls before the open, while open and after the close: they answer 0, 1 and 0. A
// null value pointer is refused with 0 even while open.
TEST_F(PlugInLifecycle, PassThroughCallsReachTheTransportOnlyWhileOpen) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  world().transports["BUS.DLL"].hardware = "USB 1.1, MMX";
  const ControllerApi& api = Load();
  char text[64];
  EXPECT_EQ(api.GetHardwareInfo(text, sizeof(text)), 0);
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(api.GetHardwareInfo(text, sizeof(text)), 1);
  EXPECT_STREQ(text, "USB 1.1, MMX");
  int32_t value = 7;
  EXPECT_EQ(api.TransDLLSystemInfo(0xF002, &value), 1);
  // The selector arrives unchanged as the last call in the plug-in's log.
  EXPECT_EQ(world().CallsOf("BUS.DLL").back().first, 0xF002);
  EXPECT_EQ(api.TransDLLSystemInfo(0xF002, nullptr), 0);
  ASSERT_EQ(api.ClosePlugIn(), 1);
  std::memset(text, 0x55, sizeof(text));
  EXPECT_EQ(api.GetHardwareInfo(text, sizeof(text)), 0);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(api.TransDLLSystemInfo(0xF002, &value), 0);
}

TEST_F(PlugInLifecycle, WorkMemoryFailureClosesTheTransport) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  // Armed after Load, so the failure falls on an allocation inside the open. Setting it back to 0
  // afterwards keeps a leftover failure from reaching later calls.
  base::FailNextAllocations(1);
  EXPECT_EQ(Open(), 0);
  base::FailNextAllocations(0);
  // One open and one close with no InitCS place the failure after the transport opens and before
  // the colour library starts.
  EXPECT_EQ(world().Count("BUS.DLL", "OpenTransDLL"), 1);
  EXPECT_EQ(world().Count("BUS.DLL", "CloseTransDLL"), 1);
  EXPECT_TRUE(Unloaded("BUS.DLL"));
  EXPECT_EQ(world().Count("colour", "InitCS"), 0);
  EXPECT_EQ(api.ClosePlugIn(), 0);
  EXPECT_EQ(Open(), 1);  // nothing was left behind
}

// InitCS is the step that fails, so the transport must be closed again but ReleaseCS must not run,
// as there is nothing initialised to release.
TEST_F(PlugInLifecycle, ColourFailureClosesTheTransport) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  world().initResult = 0;
  const ControllerApi& api = Load();
  EXPECT_EQ(Open(), 0);
  EXPECT_EQ(world().Count("BUS.DLL", "CloseTransDLL"), 1);
  EXPECT_TRUE(Unloaded("BUS.DLL"));
  EXPECT_EQ(world().Count("colour", "ReleaseCS"), 0);
  EXPECT_EQ(api.ClosePlugIn(), 0);
}

TEST_F(PlugInLifecycle, ASecondOpenIsRefusedAndCaptureGoesOn) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  std::vector<uint8_t> frame = OpenWithDescribedFormat();
  // Clears the first open's discovery, so an empty Asked shows that the refused open did not
  // search again.
  world().calls.clear();
  EXPECT_EQ(Open(), 0);
  EXPECT_TRUE(Asked().empty()) << "no discovery while open";
  EXPECT_EQ(api.CaptureFromDevice(frame.data()), 1);
  EXPECT_GT(world().Count("BUS.DLL", "GetFrameTransDLL"), 0);
}

TEST_F(PlugInLifecycle, CloseWithoutOpenCallsNothing) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  EXPECT_EQ(api.ClosePlugIn(), 0);
  EXPECT_TRUE(world().calls.empty());
  // Non-zero bytes show that the capture, which answers 0, and the conversion, which answers 1,
  // both leave the buffer as it was.
  uint8_t destination[16] = {1, 2, 3};
  EXPECT_EQ(api.CaptureFromDevice(destination), 0);
  EXPECT_EQ(destination[0], 1);
  EXPECT_EQ(api.ConvertFrameToMovie(destination, destination), 1);
  EXPECT_EQ(destination[0], 1);
  EXPECT_EQ(api.GetOneFrameFromDevice(destination), 0);
  EXPECT_TRUE(world().calls.empty());
}

// A conversion answers 1 whatever it is given; with nothing to convert it does nothing.
TEST_F(PlugInLifecycle, ConvertingWithoutAFrameOrADestinationDoesNothing) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  uint8_t buffer[16] = {1, 2, 3};
  // The closed pass must come first, since the second pass opens the controller and leaves it
  // open.
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "open" : "not open");
    std::vector<uint8_t> frame;
    if (open) frame = OpenWithDescribedFormat();
    world().calls.clear();
    EXPECT_EQ(api.ConvertFrameToMovie(nullptr, buffer), 1);
    EXPECT_EQ(api.ConvertFrameToMovie(buffer, nullptr), 1);
    EXPECT_EQ(api.ConvertFrameToMovie(nullptr, nullptr), 1);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_TRUE(world().calls.empty());
  }
}

TEST_F(PlugInLifecycle, FirstCaptureAndEveryAcceptedFormatDropAFrame) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  ASSERT_EQ(Open(), 1);
  BITMAPINFOHEADER header{};
  ASSERT_EQ(api.InitDestBIHeader(&header), 1);
  // Large enough for 640 x 480 at 3 bytes a pixel, so it also holds the 320 x 240 picture
  // requested later.
  std::vector<uint8_t> frame(640 * 480 * 3);

  // Counts the transport reads behind one capture: 2 means a frame was dropped before the one
  // used, 1 means none was.
  const auto captureReads = [&] {
    world().calls.clear();
    EXPECT_EQ(api.CaptureFromDevice(frame.data()), 1);
    return world().Count("BUS.DLL", "GetFrameTransDLL");
  };
  EXPECT_EQ(captureReads(), 2);
  // The frame converted is the second one read.
  EXPECT_EQ(world().CallsOf("colour").back().first, world().framesServed);
  EXPECT_EQ(captureReads(), 1);

  // 40 is the size of the header itself, followed by 320 x 240, one plane and 24 bits. Accepting
  // it makes the next capture drop a frame again.
  header = BITMAPINFOHEADER{40, 320, 240, 1, 24, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(api.CheckDestFormat(&header), 1);
  EXPECT_EQ(captureReads(), 2);
  EXPECT_EQ(captureReads(), 1);
  // A width of 200 is refused, and a refused format must not cause another drop. Asking
  // InitDestBIHeader for the format does.
  header.biWidth = 200;
  ASSERT_EQ(api.CheckDestFormat(&header), 0);
  EXPECT_EQ(captureReads(), 1);
  ASSERT_EQ(api.InitDestBIHeader(&header), 1);
  EXPECT_EQ(captureReads(), 2);
}

TEST_F(PlugInLifecycle, CameraGetsTheExposureOfThePreviousFrame) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  std::vector<uint8_t> frame = OpenWithDescribedFormat();
  ASSERT_EQ(api.CaptureFromDevice(frame.data()), 1);
  // The first capture read two frames but converted one, so the exposure has moved by a single
  // step, from 200 and 600 to 201 and 601.
  world().calls.clear();
  ASSERT_EQ(api.CaptureFromDevice(frame.data()), 1);
  const std::vector<Call> reads = world().CallsOf("BUS.DLL");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].first, 201);  // the fake exposure moved both by one on the first frame
  EXPECT_EQ(reads[0].second, 601);
}

// LUMOCLR's records can be set past the controller (the bridge forwards them); a capture never
// reads a frame larger than the raw buffer, nor renders what would not fit the caller's bitmap.
TEST_F(PlugInLifecycle, CaptureRefusesFormatsSetPastTheController) {
  // result is what the capture must answer and reads is how many frames it may take from the
  // transport.
  struct Case {
    const char* name;
    void (*change)(CSVideoFormat&);
    int32_t result;
    int reads;
  };
  // A frame that is too wide is refused before any read. The other changes still read twice, the
  // dropped frame and the real one, and answer 1 without rendering.
  const Case cases[] = {
      // The S1's largest row is 325 x 242.
      {"WiderThanTheLargestRow", [](CSVideoFormat& f) { f.FrameWidth = 326; }, 0, 0},
      {"RawCopy", [](CSVideoFormat& f) { f.ColorFormat = 5; }, 1, 2},
      {"DepthOfAnotherFormat", [](CSVideoFormat& f) { f.ColorFormat = 3; }, 1, 2},
      {"NoSuchFormat", [](CSVideoFormat& f) { f.ColorFormat = 9; }, 1, 2},
  };
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  // One byte a pixel makes the described picture 320 * 240 = 76800 bytes, the size each round
  // starts from.
  registry_.SetText("Color Format", "GRAY8", false);
  const ControllerApi& api = Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> frame = OpenWithDescribedFormat();
    ASSERT_EQ(frame.size(), 320u * 240);
    // Changes the fake colour library's record directly, after the open has set it up and before
    // the capture reads it.
    c.change(world().colourFormat);
    std::fill(frame.begin(), frame.end(), 0xEE);
    world().calls.clear();
    EXPECT_EQ(api.CaptureFromDevice(frame.data()), c.result);
    EXPECT_EQ(world().Count("BUS.DLL", "GetFrameTransDLL"), c.reads);
    EXPECT_EQ(world().Count("colour", "DoCS"), 0);
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint8_t b) { return b == 0xEE; }));
    // Reopening in the next round sets the format up afresh, so one case's change does not leak
    // into the next.
    ASSERT_EQ(api.ClosePlugIn(), 1);
  }
}

TEST_F(PlugInLifecycle, CloseStoresExposureOnlyAfterAConversion) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  ASSERT_EQ(Open(), 1);
  ASSERT_EQ(api.ClosePlugIn(), 1);
  EXPECT_FALSE(registry_.Number("Shutter").has_value());

  std::vector<uint8_t> frame = OpenWithDescribedFormat();
  ASSERT_EQ(api.CaptureFromDevice(frame.data()), 1);
  ASSERT_EQ(api.CaptureFromDevice(frame.data()), 1);
  ASSERT_EQ(api.ClosePlugIn(), 1);
  // Two captures mean two conversions, so 200 and 600 have each moved up by two. The frame dropped
  // by the first capture is not converted and does not count.
  EXPECT_EQ(registry_.Number("Shutter"), 202u);
  EXPECT_EQ(registry_.Number("Gain"), 602u);
  EXPECT_FALSE(registry_.Text("Zoom").has_value()) << "only the exposure is stored at close";

  // The next open starts from there.
  world().calls.clear();
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(world().colourSource.Shutter, 202);
}

TEST_F(PlugInLifecycle, OneRawFrameGoesToTheCaller) {
  world().defaultProfile = L1Profile();
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  const ControllerApi& api = Load();
  ASSERT_EQ(Open(), 1);
  std::vector<uint8_t> raw(660 * 482 + 2048);
  EXPECT_EQ(api.GetOneFrameFromDevice(raw.data()), 1);
  EXPECT_EQ(world().Count("BUS.DLL", "GetFrameTransDLL"), 2);  // the first drops one
  // The fake's first byte carries its frame count, so this shows that the caller got the second
  // frame and not the dropped one.
  EXPECT_EQ(raw[0], world().framesServed);
  EXPECT_EQ(world().Count("colour", "DoCS"), 0);
  EXPECT_EQ(api.GetOneFrameFromDevice(nullptr), 0);
}

TEST_F(PlugInLifecycle, LanguageFileThatDoesNotLoadIsIgnored) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  harness_.AddFile("LUMO_JPN.DLL", "");
  // Returns -1 when no flag was sent, which keeps that apart from a flag sent as 0.
  const auto flagSent = [&] {
    for (const Call& call : world().CallsOf("BUS.DLL")) {
      if (call.what == "TransDLLSystemInformation" && call.first == 3) return call.second;
    }
    return int64_t{-1};
  };
  // Set before Load so that the locale is in place for the whole run. The empty language file
  // cannot be loaded, so the flag stays 0 despite the Japanese locale.
  ScopedEnv lang("LC_ALL", "ja_JP.UTF-8");
  Load();
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(flagSent(), 0);
}

TEST_F(PlugInLifecycle, JapaneseUserWithLanguageLibrary) {
  harness_.AddPlugIn("FAKEFULL", "BUS.DLL");
  // The path steps out of the plug-in folder, so the library lies beside it and discovery does not
  // list it. Any loadable library serves here, since only its load and unload matter.
  harness_.AddPlugIn("FAKEMINIMAL", "../LUMO_JPN.DLL");
  ScopedEnv lang("LC_ALL", "ja_JP.UTF-8");
  Load();
  ASSERT_EQ(Open(), 1);
  const std::vector<Call> calls = world().CallsOf("BUS.DLL");
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[1].what, "TransDLLSystemInformation");
  EXPECT_EQ(calls[1].first, 3);
  EXPECT_EQ(calls[1].second, 1);
  EXPECT_TRUE(Unloaded("LUMO_JPN.DLL"));
}

// Needs neither a plug-in nor an open: the settings exports work on the registry alone.
TEST_F(PlugInLifecycle, SavesAndRemovesSettingsThroughTheExports) {
  const ControllerApi& api = Load();
  CSVideoFormat format{};
  format.Zoom = 0;
  format.ColorFormat = 4;
  format.DisplaySize = 3;
  EXPECT_EQ(api.RegisterSaveVideoFormat(&format), 1);
  // The numbers are stored as words: Zoom 0 becomes "false", ColorFormat 4 "STILL24" and
  // DisplaySize 3 "CIF". Gamma below stays a number.
  EXPECT_EQ(registry_.Text("Zoom"), "false");
  EXPECT_EQ(registry_.Text("Color Format"), "STILL24");
  EXPECT_EQ(registry_.Text("Display Size"), "CIF");
  CSVideoSource source{};
  source.IrisMode = 3;
  source.Gamma = 22;
  EXPECT_EQ(api.RegisterSaveVideoSource(&source), 1);
  EXPECT_EQ(registry_.Text("Auto IRIS"), "manual");
  EXPECT_EQ(registry_.Number("Gamma"), 22u);
  EXPECT_EQ(api.RegisterSaveVideoSource(nullptr), 0);
  EXPECT_EQ(api.ConfigInit(), 1);
  // Here 0 means success, unlike the save calls above, which answer 1. A second removal finds
  // nothing and answers non-zero.
  EXPECT_EQ(api.ConfigRemove(), 0);
  EXPECT_FALSE(registry_.Text("Zoom").has_value());
  EXPECT_NE(api.ConfigRemove(), 0) << "nothing left to delete";
}

}  // namespace
}  // namespace lumo::controller_test
