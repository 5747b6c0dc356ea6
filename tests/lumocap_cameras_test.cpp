// Several cameras on one bus: lumocap lists what the driver has brought up, opens the one asked
// for, says why where it cannot, and lists each camera's formats exactly as the controller
// accepts them.
#include <gtest/gtest.h>

#include <set>

#include "tests/capture_harness.h"
#include "tests/lumocap_run.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

struct Listed {
  const char* model;
  const char* profile;
  const char* device;
};

// Two cameras of one model, the other two, and one the transport has no profile for.
constexpr const char* kBus = "sim:S2,sim:L1,sim:S1,sim:L1,sim:other";
// In the order of kBus, which is also the order of the camera numbers. The digit after LUMODRV is
// the place on the bus, while the channel goes with the model: both L1 cameras have Channel2, one
// on LUMODRV1 and the other on LUMODRV3.
const Listed kListed[] = {
    {"LUMO-S2", "LUMO-S2 [320x240]", "\\\\.\\LUMODRV0\\Channel3"},
    {"LUMO-L1", "LUMO-L1 [320x240] - fake QVGA", "\\\\.\\LUMODRV1\\Channel2"},
    {"LUMO-S1", "LUMO-S1 [320x240]", "\\\\.\\LUMODRV2\\Channel1"},
    {"LUMO-L1", "LUMO-L1 [320x240] - fake QVGA", "\\\\.\\LUMODRV3\\Channel2"},
    {"unknown", "", ""},
};

TEST(LumocapCameras, ListsEveryPluggedCamera) {
  ScopedLumoHome home;
  const ScopedEnv bus("LUMO_USB", kBus);
  const ProgramRun run = Lumocap({"--list-cameras", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::optional<JsonValue> list = ParseJson(run.out);
  ASSERT_TRUE(list && list->kind == JsonValue::Kind::kArray) << run.out;
  // Fatal, because the loop below indexes the items by the places in kListed.
  ASSERT_EQ(list->items.size(), std::size(kListed));
  for (size_t i = 0; i < std::size(kListed); ++i) {
    const JsonValue& camera = list->items[i];
    EXPECT_EQ(Number(camera, "number"), double(i));
    EXPECT_EQ(Text(camera, "model"), kListed[i].model);
    EXPECT_EQ(Text(camera, "profile"), kListed[i].profile);
    EXPECT_EQ(Text(camera, "device"), kListed[i].device);
  }

  const ProgramRun text = Lumocap({"--list-cameras"});
  EXPECT_NE(
      text.out.find("camera 2: LUMO-S1, profile LUMO-S1 [320x240], \\\\.\\LUMODRV2\\Channel1"),
      std::string::npos)
      << text.out;
  // One line for each camera on the bus, the unknown one included.
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 5) << text.out;

  // Replaces the bus for the rest of the test. With no camera plugged the listing still ends with
  // status 0.
  const ScopedEnv none("LUMO_USB", "none");
  const ProgramRun empty = Lumocap({"--list-cameras"});
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, "");
}

struct ChoiceCase {
  int number;
  int status;
  const char* said;  // the opened device, or a part of the error
};

class LumocapCameraChoice : public testing::TestWithParam<ChoiceCase> {};

// The cameras before the one asked for are passed by without a word to the transport's settings:
// the user's are as they were afterwards.
TEST_P(LumocapCameraChoice, OpensTheCameraAskedForOrSaysWhyNot) {
  const ChoiceCase& c = GetParam();
  ScopedLumoHome home;
  const ScopedEnv bus("LUMO_USB", kBus);
  // Stored before the run so that the listing afterwards can show a value changed, added or
  // dropped.
  StoreNumber("fQ", 1, "USB");
  const ProgramRun run = Lumocap({"--camera", std::to_string(c.number), "--pace", "fast", "--skip",
                                  "0", "-n", "1", "--save", "none", "--json"});
  // Not fatal, so the settings below are checked after a refused camera too.
  EXPECT_EQ(run.status, c.status) << run.err;
  if (c.status == 0) {
    // The two L1 cameras share model and profile, so the whole device name is compared to show
    // which one was opened.
    EXPECT_EQ(Text(Summary(run.out), "device"), c.said);
  } else {
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  // The full output is compared, so a value that the run added to the key fails the test as well.
  const ProgramRun usb = RunProgram("lumoreg", {"list", "HKCU\\SOFTWARE\\Orvik\\Lumo\\USB"});
  EXPECT_EQ(usb.out, "HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\\USB\n  \"fQ\" = dword:1\n");
}

// Numbers 0 to 3 open. Camera 4 is plugged but is the one without a profile, and 5 is one past the
// last, so the two refusals must give different reasons.
INSTANTIATE_TEST_SUITE_P(FiveCameras, LumocapCameraChoice,
                         testing::Values(ChoiceCase{0, 0, "\\\\.\\LUMODRV0\\Channel3"},
                                         ChoiceCase{1, 0, "\\\\.\\LUMODRV1\\Channel2"},
                                         ChoiceCase{2, 0, "\\\\.\\LUMODRV2\\Channel1"},
                                         ChoiceCase{3, 0, "\\\\.\\LUMODRV3\\Channel2"},
                                         ChoiceCase{4, 1,
                                                    "camera 4 opens with none of the profiles"},
                                         ChoiceCase{5, 1, "no camera 5 (plugged: 0, 1, 2, 3, 4)"}),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                           return "Camera" + std::to_string(info.param.number);
                         });

// Every size listed is accepted at every depth listed, and no other size is.
TEST(LumocapCameras, ListedFormatsAreWhatTheControllerAccepts) {
  for (const char* model : {"L1", "S1", "S2"}) {
    SCOPED_TRACE(model);
    ScopedLumoHome home;
    const ProgramRun run = Lumocap({"--camera", model, "--list-formats", "--json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<JsonValue> formats = ParseJson(run.out);
    ASSERT_TRUE(formats && formats->Member("sizes") != nullptr) << run.out;
    // Sizes and depths are gathered apart; the check against the controller below tries each size
    // with all three depths.
    std::set<std::pair<int, int>> listed;
    std::set<int> depths;
    for (const JsonValue& size : formats->Member("sizes")->items) {
      listed.insert({int(Number(size, "width")), int(Number(size, "height"))});
      for (const JsonValue& bits : size.Member("bits")->items) depths.insert(int(bits.number));
    }
    EXPECT_EQ(depths, (std::set<int>{8, 16, 24}));

    // The program has ended by now, and the same model is opened in this process to ask the
    // controller directly.
    PluggedCamera camera(model);
    OpenController open(0);
    ASSERT_TRUE(open.IsOpen());
    std::set<std::pair<int, int>> candidates = listed;
    for (auto [width, height] : listed) {
      // Near misses of each listed size: for 320x240 they are 324x240, 320x236 and 640x480. A
      // doubled size may itself be listed, so each candidate is looked up again in listed below.
      candidates.insert({width + 4, height});
      candidates.insert({width, height - 4});
      candidates.insert({width * 2, height * 2});
    }
    candidates.insert({400, 300});
    candidates.insert({200, 152});
    for (auto [width, height] : candidates) {
      for (int bits : {8, 16, 24}) {
        BITMAPINFOHEADER header = DestinationHeader(width, height, uint16_t(bits));
        // Fails both when a listed size is refused and when an unlisted one is accepted.
        EXPECT_EQ(Controller().CheckDestFormat(&header) == 1, listed.count({width, height}) == 1)
            << width << "x" << height << " at " << bits;
      }
    }
  }
}

}  // namespace
}  // namespace lumo::test
