// The options as a SANE program sees them: every descriptor complete, values kept inside their
// constraints, the right options active, the reload flags a change calls for, and the settings
// a scan is started with.
#include "integrations/sane/option_set.h"

#include <gtest/gtest.h>
#include <sane/saneopts.h>

#include <cstring>
#include <string>

namespace lumo::sane {
namespace {

// The name is made from the numbers, as in "640x480", and is the text the tests give to kSize.
capture::PictureSize Size(int32_t width, int32_t height) {
  return {width, height, std::to_string(width) + "x" + std::to_string(height)};
}

// As a LUMO-S2 reports itself with no stored settings.
CameraFacts S2Facts() {
  // storedSize is an index into sizes, so 1 means 320x240. IrisMode 1 starts the options with
  // automatic exposure at the built-in target, which leaves the shutter and gain inactive until a
  // test turns automatic exposure off.
  CameraFacts facts;
  facts.sizes = {Size(640, 480), Size(320, 240), Size(160, 120), Size(352, 288), Size(176, 144)};
  facts.storedSize = 1;
  facts.storedSource.IrisMode = 1;
  facts.storedSource.Shutter = 200;
  facts.storedSource.ShutterMin = 1;
  facts.storedSource.ShutterMax = 807;
  facts.storedSource.Gain = 1200;
  facts.storedSource.GainMin = 1000;
  facts.storedSource.GainMax = 2000;
  facts.storedSource.AutoWhiteBalance = 1;
  facts.storedSource.Gamma = 18;
  facts.storedSource.Sharpness = 1;
  facts.cfaType = 512;
  return facts;
}

// Returns the info word and hands the status back through the pointer. The info starts at -1,
// which would set every flag bit, so a call that leaves it untouched fails the comparisons with
// exact flags.
SANE_Int SetWord(OptionSet& options, SANE_Int option, SANE_Word value, SANE_Status* status) {
  SANE_Int info = -1;
  *status = options.Control(option, SANE_ACTION_SET_VALUE, &value, &info);
  return info;
}

// Fails the running test if the read is refused, so it suits only options that are active at that
// moment.
SANE_Word GetWord(OptionSet& options, SANE_Int option) {
  SANE_Word value = -1;
  EXPECT_EQ(options.Control(option, SANE_ACTION_GET_VALUE, &value, nullptr), SANE_STATUS_GOOD);
  return value;
}

SANE_Int SetText(OptionSet& options, SANE_Int option, const char* text, SANE_Status* status) {
  // A buffer of the option's size, as SANE programs pass strings.
  std::string value(static_cast<size_t>(options.Descriptor(option)->size), '\0');
  // Copies at most size - 1 characters, so the last byte stays zero and ends the string. A longer
  // text would be cut here, which is why the test of overlong strings calls Control directly.
  std::strncpy(value.data(), text, value.size() - 1);
  SANE_Int info = -1;
  *status = options.Control(option, SANE_ACTION_SET_VALUE, value.data(), &info);
  return info;
}

std::string GetText(OptionSet& options, SANE_Int option) {
  std::string value(static_cast<size_t>(options.Descriptor(option)->size), '\0');
  EXPECT_EQ(options.Control(option, SANE_ACTION_GET_VALUE, value.data(), nullptr),
            SANE_STATUS_GOOD);
  // Going through c_str() ends the result at the first zero byte; returning the buffer itself
  // would carry its padding along and spoil comparisons.
  return value.c_str();
}

// Looks the descriptor up on each call, because setting one option can switch another on or off.
bool Active(const OptionSet& options, SANE_Int option) {
  return SANE_OPTION_IS_ACTIVE(options.Descriptor(option)->cap);
}

// Walks the whole table as a frontend would, checking first what each descriptor must have and
// then, for the active ones, that the starting value lies inside the constraint.
TEST(OptionSet, EveryDescriptorIsCompleteAndItsDefaultFitsItsConstraint) {
  OptionSet options(S2Facts());
  // Option 0 holds the number of options, itself included, so the valid indexes run from 0 to
  // kOptionCount - 1 and both neighbours of that range give null. The loop below starts at 1
  // because option 0 is not settable.
  EXPECT_EQ(GetWord(options, kNumOptions), kOptionCount);
  EXPECT_EQ(options.Descriptor(kOptionCount), nullptr);
  EXPECT_EQ(options.Descriptor(-1), nullptr);
  for (SANE_Int i = 1; i < kOptionCount; ++i) {
    const SANE_Option_Descriptor* d = options.Descriptor(i);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->name, nullptr) << i;
    ASSERT_NE(d->title, nullptr) << i;
    ASSERT_NE(d->desc, nullptr) << i;
    // A group is only a heading and has no value to read or set.
    if (d->type == SANE_TYPE_GROUP) continue;
    EXPECT_TRUE(SANE_OPTION_IS_SETTABLE(d->cap)) << d->name;
    EXPECT_TRUE(d->cap & SANE_CAP_SOFT_DETECT) << d->name;
    // Reading an inactive option is refused, so its value cannot be compared with the constraint.
    if (!SANE_OPTION_IS_ACTIVE(d->cap)) continue;
    switch (d->constraint_type) {
      case SANE_CONSTRAINT_STRING_LIST: {
        ASSERT_EQ(d->type, SANE_TYPE_STRING) << d->name;
        const std::string value = GetText(options, i);
        bool listed = false;
        for (const SANE_String_Const* entry = d->constraint.string_list; *entry; ++entry) {
          // Strictly less than the size, since the size must also cover the terminating zero.
          EXPECT_LT(std::strlen(*entry), static_cast<size_t>(d->size)) << d->name;
          // Remembers a match from an earlier entry; the list ends with a null pointer.
          listed = listed || value == *entry;
        }
        EXPECT_TRUE(listed) << d->name << " = " << value;
        break;
      }
      case SANE_CONSTRAINT_RANGE: {
        ASSERT_EQ(d->type, SANE_TYPE_INT) << d->name;
        const SANE_Word value = GetWord(options, i);
        EXPECT_GE(value, d->constraint.range->min) << d->name;
        EXPECT_LE(value, d->constraint.range->max) << d->name;
        break;
      }
      default:
        // An option without a list or a range must be a flag, held in a single word. A new number
        // or string without a constraint would fail here.
        EXPECT_EQ(d->type, SANE_TYPE_BOOL) << d->name;
        EXPECT_EQ(d->size, static_cast<SANE_Int>(sizeof(SANE_Word))) << d->name;
        break;
    }
  }
}

// Programs find options by name, so the standard ones must use the names from saneopts.h and the
// others keep the literal names given here.
TEST(OptionSet, WellKnownOptionsHaveTheirNamesUnitsAndGroups) {
  OptionSet options(S2Facts());
  struct Expected {
    SANE_Int option;
    const char* name;
    SANE_Value_Type type;
    SANE_Unit unit;
  };
  for (const Expected& e : {
           Expected{kStandardGroup, SANE_NAME_STANDARD, SANE_TYPE_GROUP, SANE_UNIT_NONE},
           Expected{kMode, SANE_NAME_SCAN_MODE, SANE_TYPE_STRING, SANE_UNIT_NONE},
           Expected{kSize, "size", SANE_TYPE_STRING, SANE_UNIT_NONE},
           Expected{kQuality, "quality", SANE_TYPE_STRING, SANE_UNIT_NONE},
           Expected{kPreview, SANE_NAME_PREVIEW, SANE_TYPE_BOOL, SANE_UNIT_NONE},
           Expected{kGeometryGroup, SANE_NAME_GEOMETRY, SANE_TYPE_GROUP, SANE_UNIT_NONE},
           Expected{kTopLeftX, SANE_NAME_SCAN_TL_X, SANE_TYPE_INT, SANE_UNIT_PIXEL},
           Expected{kTopLeftY, SANE_NAME_SCAN_TL_Y, SANE_TYPE_INT, SANE_UNIT_PIXEL},
           Expected{kBottomRightX, SANE_NAME_SCAN_BR_X, SANE_TYPE_INT, SANE_UNIT_PIXEL},
           Expected{kBottomRightY, SANE_NAME_SCAN_BR_Y, SANE_TYPE_INT, SANE_UNIT_PIXEL},
           Expected{kEnhancementGroup, SANE_NAME_ENHANCEMENT, SANE_TYPE_GROUP, SANE_UNIT_NONE},
           Expected{kBrightness, SANE_NAME_BRIGHTNESS, SANE_TYPE_INT, SANE_UNIT_NONE},
           Expected{kAutoExposure, "auto-exposure", SANE_TYPE_BOOL, SANE_UNIT_NONE},
           Expected{kShutter, "shutter", SANE_TYPE_INT, SANE_UNIT_NONE},
           Expected{kGain, "gain", SANE_TYPE_INT, SANE_UNIT_NONE},
           Expected{kAutoWhiteBalance, "auto-white-balance", SANE_TYPE_BOOL, SANE_UNIT_NONE},
           Expected{kGamma, "gamma", SANE_TYPE_STRING, SANE_UNIT_NONE},
           Expected{kSharpness, "sharpness", SANE_TYPE_STRING, SANE_UNIT_NONE},
       }) {
    const SANE_Option_Descriptor* d = options.Descriptor(e.option);
    EXPECT_STREQ(d->name, e.name);
    EXPECT_EQ(d->type, e.type) << e.name;
    EXPECT_EQ(d->unit, e.unit) << e.name;
  }
  // Automatic mode is offered for the brightness; the shutter lacks it, as the refusal test shows.
  EXPECT_TRUE(options.Descriptor(kBrightness)->cap & SANE_CAP_AUTOMATIC);
  EXPECT_EQ(options.Descriptor(kShutter)->constraint.range->min, 1);
  EXPECT_EQ(options.Descriptor(kShutter)->constraint.range->max, 807);
  EXPECT_EQ(options.Descriptor(kGain)->constraint.range->min, 1000);
  // The limit is the full width of the stored 320x240 size, not 319: a corner marks an edge
  // between pixels, so 0 to 320 spans the whole line.
  EXPECT_EQ(options.Descriptor(kBottomRightX)->constraint.range->max, 320);
  EXPECT_EQ(options.Descriptor(kBottomRightY)->constraint.range->max, 240);
}

// Each case must be turned away with the same status and leave the options as they were.
TEST(OptionSet, RefusesWhatNoOptionTakes) {
  OptionSet options(S2Facts());
  SANE_Word word = 0;
  struct Case {
    const char* what;
    SANE_Int option;
    SANE_Action action;
    void* value;
  };
  for (const Case& c : {
           Case{"option count set", kNumOptions, SANE_ACTION_SET_VALUE, &word},
           Case{"group read", kStandardGroup, SANE_ACTION_GET_VALUE, &word},
           Case{"index past the end", kOptionCount, SANE_ACTION_GET_VALUE, &word},
           Case{"negative index", -1, SANE_ACTION_GET_VALUE, &word},
           Case{"no value buffer", kMode, SANE_ACTION_GET_VALUE, nullptr},
           Case{"no value to set", kPreview, SANE_ACTION_SET_VALUE, nullptr},
           Case{"automatic without the capability", kShutter, SANE_ACTION_SET_AUTO, nullptr},
           Case{"automatic preview", kPreview, SANE_ACTION_SET_AUTO, nullptr},
           Case{"unknown action", kPreview, static_cast<SANE_Action>(3), &word},
           Case{"inactive shutter read", kShutter, SANE_ACTION_GET_VALUE, &word},
           Case{"inactive shutter set", kShutter, SANE_ACTION_SET_VALUE, &word},
       }) {
    // Starts at -1 so that the 0 expected below proves Control clears the info word even when it
    // refuses the call.
    SANE_Int info = -1;
    EXPECT_EQ(options.Control(c.option, c.action, c.value, &info), SANE_STATUS_INVAL) << c.what;
    EXPECT_EQ(info, 0) << c.what;
  }
  SANE_Status status;
  // The call itself is well formed; only the value 2 is at fault, being neither SANE_FALSE nor
  // SANE_TRUE.
  SetWord(options, kPreview, 2, &status);
  EXPECT_EQ(status, SANE_STATUS_INVAL) << "a flag other than true or false";
  // Passed as they stand: a program may hand over a string longer than the option's size.
  for (const char* wrong : {"Colour", "", "Color ", "Col", "Color and more than fits"}) {
    // The cast is needed because Control takes one untyped pointer for reading and setting alike.
    // The texts cover another spelling, nothing at all, a trailing space, a mere beginning and a
    // valid beginning with more after it: only a whole entry matches.
    EXPECT_EQ(options.Control(kMode, SANE_ACTION_SET_VALUE, const_cast<char*>(wrong), nullptr),
              SANE_STATUS_INVAL)
        << wrong;
  }
  // The mode still has its starting value after all the refusals.
  EXPECT_EQ(GetText(options, kMode), "Color");
}

// A number outside the range is not an error: the nearest limit is kept, the status is GOOD, and
// the info word tells the program to read the value back.
TEST(OptionSet, NumbersAreClampedIntoTheirRangeAndReportedInexact) {
  OptionSet options(S2Facts());
  struct Case {
    SANE_Int option;
    SANE_Word given;
    SANE_Word kept;
  };
  // With 320x240 stored, 400 for the left edge becomes 320 and -1 for the bottom becomes 0. The
  // values 128 and 240 fit, the latter exactly on the limit, and must be kept as given.
  for (const Case& c :
       {Case{kBrightness, 300, 255}, Case{kBrightness, -5, 0}, Case{kBrightness, 128, 128},
        Case{kTopLeftX, 400, 320}, Case{kBottomRightY, -1, 0}, Case{kBottomRightY, 240, 240}}) {
    SANE_Status status;
    const SANE_Int info = SetWord(options, c.option, c.given, &status);
    EXPECT_EQ(status, SANE_STATUS_GOOD);
    EXPECT_EQ(GetWord(options, c.option), c.kept) << options.Descriptor(c.option)->name;
    // Checked both ways: the flag must be set when the value was changed and clear when it was
    // not.
    EXPECT_EQ((info & SANE_INFO_INEXACT) != 0, c.given != c.kept)
        << options.Descriptor(c.option)->name << " " << c.given;
  }
}

// The whole info word is compared, so a missing flag and a superfluous one both fail. The calls
// build on each other, and their order matters.
TEST(OptionSet, ChangesReportWhatTheyReload) {
  OptionSet options(S2Facts());
  SANE_Status status;
  // The mode decides which options are active and how many bytes a line has, hence both flags.
  EXPECT_EQ(SetText(options, kMode, "gray", &status),
            SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS);
  EXPECT_EQ(GetText(options, kMode), "Gray") << "matched without regard to case";
  // A new size moves the limits of the corners as well as the dimensions of the picture.
  EXPECT_EQ(SetText(options, kSize, "176x144", &status),
            SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS);
  // 10 lies within the new width of 176, so no inexact flag joins the result.
  EXPECT_EQ(SetWord(options, kTopLeftX, 10, &status), SANE_INFO_RELOAD_PARAMS);
  EXPECT_EQ(SetWord(options, kPreview, SANE_TRUE, &status), SANE_INFO_RELOAD_PARAMS);
  // Switching automatic exposure changes which options are active but not the shape of the
  // picture.
  EXPECT_EQ(SetWord(options, kAutoExposure, SANE_FALSE, &status), SANE_INFO_RELOAD_OPTIONS);
  // Possible only after the line above, which made the shutter active; 300 lies within 1 to 807.
  // Shutter, gamma and sharpness change neither another option nor the parameters, so the info
  // word is 0.
  EXPECT_EQ(SetWord(options, kShutter, 300, &status), 0);
  EXPECT_EQ(SetText(options, kGamma, "2.2", &status), 0);
  EXPECT_EQ(SetText(options, kSharpness, "hard", &status), 0);
}

// Corners set for the old size are dropped when the size changes, rather than scaled or clamped to
// the new one.
TEST(OptionSet, ANewSizeStartsWithTheWholePicture) {
  OptionSet options(S2Facts());
  SANE_Status status;
  // Both corners are moved away from their defaults first; otherwise the reset would not show.
  SetWord(options, kTopLeftX, 30, &status);
  SetWord(options, kBottomRightY, 100, &status);
  SetText(options, kSize, "640x480", &status);
  EXPECT_EQ(GetWord(options, kTopLeftX), 0);
  EXPECT_EQ(GetWord(options, kBottomRightX), 640);
  EXPECT_EQ(GetWord(options, kBottomRightY), 480);
  EXPECT_EQ(options.Descriptor(kTopLeftY)->constraint.range->max, 480);
  // The parameters must follow the new size without any corner being set: 640 pixels, 480 lines
  // and 1920 bytes per line.
  const SANE_Parameters p = options.Settings().Parameters();
  EXPECT_EQ(p.pixels_per_line, 640);
  EXPECT_EQ(p.lines, 480);
  EXPECT_EQ(p.bytes_per_line, 3 * 640);
}

// Three things decide what is active: the mode, the automatic exposure flag and what the camera
// can do. Each camera variant gets its own set of options, since the facts are handed over on
// construction.
TEST(OptionSet, ActiveOptionsFollowModeExposureAndCamera) {
  CameraFacts bayer = S2Facts();
  // The one difference from the plain facts is the cfaType, so the inactive sharpness at the end
  // can only come from it.
  bayer.cfaType = kBayerCfa;
  CameraFacts fixedGain = S2Facts();
  fixedGain.fixedGain = true;
  OptionSet colour(S2Facts());
  EXPECT_TRUE(Active(colour, kQuality));
  EXPECT_TRUE(Active(colour, kAutoWhiteBalance));
  EXPECT_TRUE(Active(colour, kBrightness));
  EXPECT_FALSE(Active(colour, kShutter));
  EXPECT_FALSE(Active(colour, kGain));
  EXPECT_TRUE(Active(colour, kSharpness));

  SANE_Status status;
  // From here on the same options are changed step by step: gray takes away quality and white
  // balance, then manual exposure swaps brightness for shutter and gain.
  SetText(colour, kMode, "Gray", &status);
  EXPECT_FALSE(Active(colour, kQuality));
  EXPECT_FALSE(Active(colour, kAutoWhiteBalance));
  SetWord(colour, kAutoExposure, SANE_FALSE, &status);
  EXPECT_FALSE(Active(colour, kBrightness));
  EXPECT_TRUE(Active(colour, kShutter));
  EXPECT_TRUE(Active(colour, kGain));

  OptionSet fixed(fixedGain);
  // A fixed gain stays inactive even under manual exposure, while the shutter becomes available as
  // usual.
  SetWord(fixed, kAutoExposure, SANE_FALSE, &status);
  EXPECT_TRUE(Active(fixed, kShutter));
  EXPECT_FALSE(Active(fixed, kGain));
  EXPECT_FALSE(Active(OptionSet(bayer), kSharpness));
}

// What the camera has stored becomes the starting value of the options and reaches the settings
// without any option being set.
TEST(OptionSet, StoredSettingsAreTheDefaults) {
  CameraFacts facts = S2Facts();
  // Index 4 is the last of the five sizes, 176x144. Each stored value here differs from that of
  // S2Facts, so a default that ignored the stored one would be caught.
  facts.storedSize = 4;
  facts.storedGray = true;
  facts.storedSource.IrisMode = 2;
  facts.storedSource.Brightness = 90;
  facts.storedSource.Gamma = 14;
  facts.storedSource.Sharpness = 0;
  facts.storedSource.AutoWhiteBalance = 0;
  OptionSet options(facts);
  EXPECT_EQ(GetText(options, kMode), "Gray");
  EXPECT_EQ(GetText(options, kSize), "176x144");
  EXPECT_EQ(GetWord(options, kBrightness), 90);
  // Gamma is stored in tenths: 14 shows as "1.4" and goes back into the settings as 14. Sharpness
  // 0 shows as "soft".
  EXPECT_EQ(GetText(options, kGamma), "1.4");
  EXPECT_EQ(GetText(options, kSharpness), "soft");
  const ScanSettings settings = options.Settings();
  EXPECT_TRUE(settings.source.exposure.automatic);
  EXPECT_FALSE(settings.source.exposure.builtInTarget) << "IrisMode 2 aims at Brightness";
  EXPECT_EQ(settings.source.gamma, 14);
  EXPECT_EQ(settings.format.bits, 8);
  EXPECT_FALSE(settings.format.quality) << "grey pictures take no quality";

  // IrisMode 3 is manual exposure, the counterpart of the two automatic modes 1 and 2. A gamma of
  // 5 would be 0.5, which the list does not have.
  facts.storedSource.IrisMode = 3;
  facts.storedSource.Gamma = 5;
  OptionSet manual(facts);
  EXPECT_EQ(GetWord(manual, kAutoExposure), SANE_FALSE);
  EXPECT_EQ(GetText(manual, kGamma), "2.2") << "an unlisted gamma shows as 2.2, as in the dialog";
}

// Setting a brightness does two things: it stores the number and makes automatic exposure aim at
// it instead of the built-in target. SANE_ACTION_SET_AUTO goes back to the built-in target.
TEST(OptionSet, BrightnessIsATargetUntilSetToAutomatic) {
  OptionSet options(S2Facts());
  EXPECT_TRUE(options.Settings().source.exposure.builtInTarget);
  SANE_Status status;
  SetWord(options, kBrightness, 120, &status);
  ExposureChoice exposure = options.Settings().source.exposure;
  EXPECT_FALSE(exposure.builtInTarget);
  EXPECT_EQ(exposure.brightness, 120);
  // Setting to automatic carries no value, so a null pointer is accepted here, unlike with
  // SANE_ACTION_SET_VALUE.
  EXPECT_EQ(options.Control(kBrightness, SANE_ACTION_SET_AUTO, nullptr, nullptr), SANE_STATUS_GOOD);
  EXPECT_TRUE(options.Settings().source.exposure.builtInTarget);
}

// A program may set the corners in any order, so for a while the left one can lie right of the
// other. The settings take the smaller coordinate as the origin and the distance as the size.
TEST(OptionSet, TheAreaIsTheRectangleBetweenTheCornersWhicheverWayRound) {
  OptionSet options(S2Facts());
  SANE_Status status;
  // Left and right are swapped on purpose: from 300 and 100 come left 100 and width 200. The
  // vertical pair is in order: 20 and 50 give top 20 and height 30.
  SetWord(options, kTopLeftX, 300, &status);
  SetWord(options, kBottomRightX, 100, &status);
  SetWord(options, kTopLeftY, 20, &status);
  SetWord(options, kBottomRightY, 50, &status);
  ScanSettings settings = options.Settings();
  EXPECT_EQ(settings.area.left, 100);
  EXPECT_EQ(settings.area.width, 200);
  EXPECT_EQ(settings.area.top, 20);
  EXPECT_EQ(settings.area.height, 30);

  // A preview overrides both the corners and the chosen quality, but only in the settings; the
  // options keep their values.
  SetWord(options, kPreview, SANE_TRUE, &status);
  SetText(options, kQuality, "still", &status);
  settings = options.Settings();
  EXPECT_EQ(settings.area.width, 320) << "a preview is the whole picture";
  EXPECT_EQ(settings.area.height, 240);
  EXPECT_EQ(settings.format.quality, capture::Quality::kFast);

  // With the preview off the earlier choices count again: quality is back at still, and the left
  // corner is at 300. Moving the right one there too gives a width of 0, which Settings() returns
  // as it is; refusing an empty area is left to the start of the scan.
  SetWord(options, kPreview, SANE_FALSE, &status);
  SetWord(options, kBottomRightX, 300, &status);
  EXPECT_EQ(options.Settings().area.width, 0);
  EXPECT_EQ(options.Settings().format.quality, capture::Quality::kStill);
}

// Goes past the options and straight to the source record, whose own bounds apply to manual
// values. The same record is used three times, so each part starts from what the one before it
// wrote.
TEST(SourceChoice, ManualValuesAreClampedToTheBoundsAndAFixedGainIsKept) {
  CSVideoSource source{};
  source.ShutterMin = 10;
  source.ShutterMax = 600;
  source.Gain = 1800;
  source.GainMin = 1000;
  source.GainMax = 3000;
  SourceChoice choice;
  choice.exposure.automatic = false;
  // 900 is above the maximum of 600 and 500 below the minimum of 1000, so each ends on its nearest
  // bound.
  choice.exposure.shutter = 900;
  choice.exposure.gain = 500;
  choice.gamma = 22;
  choice.sharpness = 2;
  choice.autoWhiteBalance = false;
  choice.ApplyTo(&source);
  EXPECT_EQ(source.IrisMode, 3);
  EXPECT_EQ(source.Shutter, 600);
  EXPECT_EQ(source.Gain, 1000);
  EXPECT_EQ(source.Gamma, 22);
  EXPECT_EQ(source.Sharpness, 2);
  EXPECT_EQ(source.AutoWhiteBalance, 0);

  // 2500 lies within 1000 to 3000, so it would show if it were written. The 1000 left by the first
  // call proves that a fixed gain is not touched.
  choice.exposure.fixedGain = true;
  choice.exposure.gain = 2500;
  choice.ApplyTo(&source);
  EXPECT_EQ(source.Gain, 1000);

  // Back to automatic, with a target of its own: IrisMode becomes 2 and the target goes into
  // Brightness.
  choice.exposure.automatic = true;
  choice.exposure.builtInTarget = false;
  choice.exposure.brightness = 77;
  choice.ApplyTo(&source);
  EXPECT_EQ(source.IrisMode, 2);
  EXPECT_EQ(source.Brightness, 77);
}

}  // namespace
}  // namespace lumo::sane
