/*
 * Turns the facts about a camera into a table of SANE option descriptors with one word of value
 * beside each, and turns those words back into the settings of a scan. The descriptors point at
 * lists and ranges that are members of the same object, so a range changed later shows through
 * them at once. A write passes from Control through Set to Constrain, which may refuse it, and
 * then Follow brings the dependent options into line. Settings only reads the values.
 */
#include "integrations/sane/option_set.h"

#include <sane/saneopts.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "integrations/client/source_controls.h"

namespace lumo::sane {

namespace {

constexpr SANE_String_Const kModes[] = {SANE_VALUE_SCAN_MODE_COLOR, SANE_VALUE_SCAN_MODE_GRAY,
                                        nullptr};
// Indexes into kModes, which is what values_[kMode] holds; the list and these two constants must
// change together.
constexpr SANE_Word kColorMode = 0;
constexpr SANE_Word kGrayMode = 1;
constexpr SANE_String_Const kQualities[] = {"fast", "still", nullptr};
constexpr SANE_Word kStill = 1;
// The index goes out as the sharpness number itself, so the order matters, and another entry needs
// a wider clamp in the constructor.
constexpr SANE_String_Const kSharpnesses[] = {"soft", "standard", "hard", nullptr};
// The gamma curves the Video Source dialog lists, as capture::kGammaChoices holds them.
constexpr SANE_String_Const kGammas[] = {"1.0", "1.4", "1.8", "2.2", nullptr};
constexpr SANE_Int kBrightnessMax = capture::kBrightnessMax;

// The program can both set the option and read it back.
constexpr SANE_Int kSettable = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;

// The buffer size a string option announces: its longest entry and the terminator, so "standard"
// makes kSharpnesses 9 bytes. Get copies entries into the caller's buffer on the strength of this
// size.
SANE_Int StringListSize(const SANE_String_Const* list) {
  size_t longest = 0;
  for (; *list != nullptr; ++list) longest = std::max(longest, std::strlen(*list));
  return static_cast<SANE_Int>(longest + 1);
}

// The empty braces zero every field not set here, which means no unit, no size, no capabilities
// and no constraint.
SANE_Option_Descriptor Described(SANE_String_Const name, SANE_String_Const title,
                                 SANE_String_Const desc, SANE_Value_Type type) {
  SANE_Option_Descriptor d{};
  d.name = name;
  d.title = title;
  d.desc = desc;
  d.type = type;
  return d;
}

SANE_Option_Descriptor Group(SANE_String_Const name, SANE_String_Const title) {
  return Described(name, title, "", SANE_TYPE_GROUP);
}

SANE_Option_Descriptor Word(SANE_String_Const name, SANE_String_Const title, SANE_String_Const desc,
                            SANE_Value_Type type, SANE_Unit unit) {
  SANE_Option_Descriptor d = Described(name, title, desc, type);
  d.unit = unit;
  d.size = sizeof(SANE_Word);
  d.cap = kSettable;
  return d;
}

// Keeps the pointer, not the numbers, so the range must live as long as the descriptor and may be
// filled in after this call.
SANE_Option_Descriptor Ranged(SANE_String_Const name, SANE_String_Const title,
                              SANE_String_Const desc, SANE_Unit unit, const SANE_Range* range) {
  SANE_Option_Descriptor d = Word(name, title, desc, SANE_TYPE_INT, unit);
  d.constraint_type = SANE_CONSTRAINT_RANGE;
  d.constraint.range = range;
  return d;
}

// Measures the list at once, so the list must already be complete and end in a null pointer.
SANE_Option_Descriptor Listed(SANE_String_Const name, SANE_String_Const title,
                              SANE_String_Const desc, const SANE_String_Const* list) {
  SANE_Option_Descriptor d = Described(name, title, desc, SANE_TYPE_STRING);
  d.size = StringListSize(list);
  d.cap = kSettable;
  d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
  d.constraint.string_list = list;
  return d;
}

// The list entry of a stored gamma; one not in the list is shown as 2.2, as the dialog does.
SANE_Word GammaEntry(uint16_t tenths) {
  // With the curves held in tenths, 18 is found at index 2, which is "1.8"; 20 is not found and
  // takes the last index, 3.
  const uint16_t* entry =
      std::find(std::begin(capture::kGammaChoices), std::end(capture::kGammaChoices), tenths);
  const uint16_t* last = std::end(capture::kGammaChoices) - 1;
  return static_cast<SANE_Word>((entry != std::end(capture::kGammaChoices) ? entry : last) -
                                std::begin(capture::kGammaChoices));
}

}  // namespace

// The facts must offer at least one size, and storedSize must be an index into them, because
// ResetArea looks the size up without a check.
OptionSet::OptionSet(const CameraFacts& facts)
    : fixedGain_(facts.fixedGain),
      sharpnessApplies_(facts.cfaType != kBayerCfa),
      sizes_(facts.sizes) {
  // The names point into the strings of sizes_, the object's own copy, so neither vector may
  // change after this.
  for (const capture::PictureSize& size : sizes_) sizeNames_.push_back(size.name.c_str());
  sizeNames_.push_back(nullptr);
  const CSVideoSource& source = facts.storedSource;
  brightnessRange_ = {0, kBrightnessMax, 1};
  // A camera that reports a maximum below its minimum gets a range of one value: 5 and 0 become 5
  // to 5. std::clamp needs bounds in this order.
  shutterRange_ = {source.ShutterMin, std::max(source.ShutterMin, source.ShutterMax), 1};
  gainRange_ = {source.GainMin, std::max(source.GainMin, source.GainMax), 1};

  auto& d = descriptors_;
  d[kNumOptions] = Word(SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS,
                        SANE_TYPE_INT, SANE_UNIT_NONE);
  // Without the select capability, Control refuses to set the count.
  d[kNumOptions].cap = SANE_CAP_SOFT_DETECT;
  d[kStandardGroup] = Group(SANE_NAME_STANDARD, SANE_TITLE_STANDARD);
  d[kMode] = Listed(SANE_NAME_SCAN_MODE, SANE_TITLE_SCAN_MODE, SANE_DESC_SCAN_MODE, kModes);
  d[kSize] =
      Listed("size", "Picture size",
             "Width and height of the picture, in the sizes the camera offers.", sizeNames_.data());
  d[kQuality] = Listed("quality", "Quality",
                       "Colour rendering: fast, or the finer still rendering.", kQualities);
  d[kPreview] = Word(SANE_NAME_PREVIEW, SANE_TITLE_PREVIEW,
                     "A quick picture of the whole field, in the fast rendering.", SANE_TYPE_BOOL,
                     SANE_UNIT_NONE);
  d[kGeometryGroup] = Group(SANE_NAME_GEOMETRY, SANE_TITLE_GEOMETRY);
  // Only the address of widthRange_ matters here; ResetArea fills in the width and height ranges
  // further down.
  d[kTopLeftX] = Ranged(SANE_NAME_SCAN_TL_X, SANE_TITLE_SCAN_TL_X, SANE_DESC_SCAN_TL_X,
                        SANE_UNIT_PIXEL, &widthRange_);
  d[kTopLeftY] = Ranged(SANE_NAME_SCAN_TL_Y, SANE_TITLE_SCAN_TL_Y, SANE_DESC_SCAN_TL_Y,
                        SANE_UNIT_PIXEL, &heightRange_);
  d[kBottomRightX] = Ranged(SANE_NAME_SCAN_BR_X, SANE_TITLE_SCAN_BR_X, SANE_DESC_SCAN_BR_X,
                            SANE_UNIT_PIXEL, &widthRange_);
  d[kBottomRightY] = Ranged(SANE_NAME_SCAN_BR_Y, SANE_TITLE_SCAN_BR_Y, SANE_DESC_SCAN_BR_Y,
                            SANE_UNIT_PIXEL, &heightRange_);
  d[kEnhancementGroup] = Group(SANE_NAME_ENHANCEMENT, SANE_TITLE_ENHANCEMENT);
  d[kBrightness] = Ranged(SANE_NAME_BRIGHTNESS, SANE_TITLE_BRIGHTNESS,
                          "The brightness above black the automatic exposure aims at; auto "
                          "aims at the camera's own target.",
                          SANE_UNIT_NONE, &brightnessRange_);
  // The one option with this capability, which is why Control can answer SET_AUTO without looking
  // at which option was named.
  d[kBrightness].cap |= SANE_CAP_AUTOMATIC;
  d[kAutoExposure] = Word("auto-exposure", "Automatic exposure",
                          "The shutter and gain follow the picture; off, they are set by hand.",
                          SANE_TYPE_BOOL, SANE_UNIT_NONE);
  d[kShutter] = Ranged("shutter", "Shutter", "Exposure time, in the camera's steps.",
                       SANE_UNIT_NONE, &shutterRange_);
  d[kGain] =
      Ranged("gain", "Gain", "Amplification, in the camera's steps.", SANE_UNIT_NONE, &gainRange_);
  d[kAutoWhiteBalance] = Word("auto-white-balance", "Automatic white balance",
                              "The colour balance follows the picture; off, it keeps the stored "
                              "red, green and blue settings.",
                              SANE_TYPE_BOOL, SANE_UNIT_NONE);
  d[kGamma] = Listed("gamma", "Gamma", "The gamma curve of the picture; 1.8 is standard.", kGammas);
  d[kSharpness] = Listed("sharpness", "Sharpness", "Edge enhancement.", kSharpnesses);

  // The count is 19: it takes in the group headings and this option itself. The values come after
  // the ranges because shutter and gain are clamped to them.
  values_[kNumOptions] = kOptionCount;
  values_[kMode] = facts.storedGray ? kGrayMode : kColorMode;
  values_[kSize] = static_cast<SANE_Word>(facts.storedSize);
  values_[kQuality] = facts.storedStill ? kStill : 0;
  values_[kPreview] = SANE_FALSE;
  // Needs the size index stored just above.
  ResetArea();
  values_[kAutoExposure] = capture::AutoExposure(source);
  brightnessAutomatic_ = source.IrisMode != capture::kIrisTarget;
  values_[kBrightness] = std::min<SANE_Word>(source.Brightness, kBrightnessMax);
  values_[kShutter] = std::clamp<SANE_Word>(source.Shutter, shutterRange_.min, shutterRange_.max);
  values_[kGain] = std::clamp<SANE_Word>(source.Gain, gainRange_.min, gainRange_.max);
  values_[kAutoWhiteBalance] = source.AutoWhiteBalance != 0;
  // A stored 0 is read as the standard 1.8; left alone it would match no curve and come out as
  // 2.2.
  values_[kGamma] = GammaEntry(source.Gamma == 0 ? 18 : source.Gamma);
  values_[kSharpness] = std::clamp<SANE_Word>(source.Sharpness, 0, 2);
  // Comes last, since it reads the mode and automatic exposure values.
  UpdateActivity();
}

// The pointer stays good for the life of the object, but the capabilities and ranges behind it
// change as options are set.
const SANE_Option_Descriptor* OptionSet::Descriptor(SANE_Int option) const {
  if (option < 0 || option >= kOptionCount) return nullptr;
  return &descriptors_[option];
}

// Clears the flags before any check, so a refused call also leaves them at 0. An inactive option
// can be neither set nor read.
SANE_Status OptionSet::Control(SANE_Int option, SANE_Action action, void* value, SANE_Int* info) {
  if (info != nullptr) *info = 0;
  const SANE_Option_Descriptor* d = Descriptor(option);
  if (d == nullptr || d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap)) {
    return SANE_STATUS_INVAL;
  }
  switch (action) {
    case SANE_ACTION_GET_VALUE:
      return value != nullptr ? Get(option, value) : SANE_STATUS_INVAL;
    case SANE_ACTION_SET_VALUE:
      if (value == nullptr || !SANE_OPTION_IS_SETTABLE(d->cap)) return SANE_STATUS_INVAL;
      return Set(option, value, info);
    case SANE_ACTION_SET_AUTO:
      if ((d->cap & SANE_CAP_AUTOMATIC) == 0) return SANE_STATUS_INVAL;
      // The brightness number is kept, and Settings still passes it on beside the flag for the
      // built-in target.
      brightnessAutomatic_ = true;
      return SANE_STATUS_GOOD;
  }
  // Reached by an action number outside the three above.
  return SANE_STATUS_INVAL;
}

SANE_Status OptionSet::Get(SANE_Int option, void* value) const {
  const SANE_Option_Descriptor& d = descriptors_[option];
  if (d.type == SANE_TYPE_STRING) {
    // The caller's buffer must have the size the descriptor gives; no entry is longer than that.
    std::strcpy(static_cast<char*>(value), d.constraint.string_list[values_[option]]);
  } else {
    std::memcpy(value, &values_[option], sizeof(SANE_Word));
  }
  return SANE_STATUS_GOOD;
}

// Stores the word only once Constrain has accepted it, so a refused value leaves the old one and
// its dependents untouched.
SANE_Status OptionSet::Set(SANE_Int option, const void* value, SANE_Int* info) {
  SANE_Word word = 0;
  bool inexact = false;
  if (const SANE_Status status = Constrain(option, value, &word, &inexact);
      status != SANE_STATUS_GOOD) {
    return status;
  }
  values_[option] = word;
  const SANE_Int flags = Follow(option) | (inexact ? SANE_INFO_INEXACT : 0);
  if (info != nullptr) *info = flags;
  return SANE_STATUS_GOOD;
}

// Strings match a list entry without regard to case; numbers are brought into their range,
// which SANE reports as inexact.
SANE_Status OptionSet::Constrain(SANE_Int option, const void* value, SANE_Word* word,
                                 bool* inexact) const {
  const SANE_Option_Descriptor& d = descriptors_[option];
  if (d.type == SANE_TYPE_STRING) {
    const char* text = static_cast<const char*>(value);
    // "STILL" matches "still" and yields index 1. "stills" agrees over the first five characters
    // but fails on the terminator, and "stil" fails the comparison.
    for (SANE_Word i = 0; d.constraint.string_list[i] != nullptr; ++i) {
      const char* entry = d.constraint.string_list[i];
      const size_t length = std::strlen(entry);
      // The entry is shorter than the option's size, so text[length] lies in its buffer.
      if (strncasecmp(text, entry, length) == 0 && text[length] == '\0') {
        *word = i;
        return SANE_STATUS_GOOD;
      }
    }
    return SANE_STATUS_INVAL;
  }
  std::memcpy(word, value, sizeof(SANE_Word));
  // Kept to see whether the clamp changes it: in a range of 0 to 640, 700 becomes 640 and is
  // inexact, while 640 passes as it is.
  const SANE_Word given = *word;
  // Flags must leave here because they have no range to read. The settable options that go on were
  // all built by Ranged.
  if (d.type == SANE_TYPE_BOOL) {
    return given == SANE_TRUE || given == SANE_FALSE ? SANE_STATUS_GOOD : SANE_STATUS_INVAL;
  }
  *word = std::clamp(given, d.constraint.range->min, d.constraint.range->max);
  *inexact = *word != given;
  return SANE_STATUS_GOOD;
}

// Runs after the new value is stored, and returns what the program has to read again.
SANE_Int OptionSet::Follow(SANE_Int option) {
  switch (option) {
    case kMode:
    case kAutoExposure:
      UpdateActivity();
      // Both options switch others on or off, but only the mode changes the form of the picture
      // data.
      return SANE_INFO_RELOAD_OPTIONS | (option == kMode ? SANE_INFO_RELOAD_PARAMS : 0);
    case kSize:
      // Also runs when the same size is set again, so a chosen area is lost then too.
      ResetArea();
      return SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
    case kPreview:
    case kTopLeftX:
    case kTopLeftY:
    case kBottomRightX:
    case kBottomRightY:
      // Preview belongs here because Settings swaps the chosen area for the whole picture, while
      // the corner values stay as they are.
      return SANE_INFO_RELOAD_PARAMS;
    case kBrightness:
      // Setting a number ends the automatic target until SET_AUTO brings it back.
      brightnessAutomatic_ = false;
      return 0;
    default:
      return 0;
  }
}

// A new size starts with the whole picture.
void OptionSet::ResetArea() {
  // The bottom right corner lies one past the last pixel: a width of 640 gives 0 to 640, and the
  // difference is the full 640.
  const capture::PictureSize& size = sizes_[static_cast<size_t>(values_[kSize])];
  widthRange_ = {0, size.width, 1};
  heightRange_ = {0, size.height, 1};
  values_[kTopLeftX] = 0;
  values_[kTopLeftY] = 0;
  values_[kBottomRightX] = size.width;
  values_[kBottomRightY] = size.height;
}

// As the Video Source dialog enables its controls: brightness with the automatic exposure,
// shutter and gain without it, no white balance in grey, no sharpness for the Bayer cameras.
void OptionSet::UpdateActivity() {
  const bool automatic = values_[kAutoExposure] == SANE_TRUE;
  SetActive(kQuality, !Gray());
  SetActive(kAutoWhiteBalance, !Gray());
  SetActive(kBrightness, automatic);
  SetActive(kShutter, !automatic);
  SetActive(kGain, !automatic && !fixedGain_);
  SetActive(kSharpness, sharpnessApplies_);
}

void OptionSet::SetActive(SANE_Int option, bool active) {
  SANE_Int& cap = descriptors_[option].cap;
  // Touches only the inactive bit, so the select, detect and automatic capabilities survive being
  // switched off and on.
  cap = active ? cap & ~SANE_CAP_INACTIVE : cap | SANE_CAP_INACTIVE;
}

bool OptionSet::Gray() const { return values_[kMode] == kGrayMode; }

// Inactive options go out with their last values too, such as the shutter under automatic
// exposure; only quality is held back, for grey pictures.
ScanSettings OptionSet::Settings() const {
  ScanSettings settings;
  const bool preview = values_[kPreview] == SANE_TRUE;
  const capture::PictureSize& size = sizes_[static_cast<size_t>(values_[kSize])];
  settings.gray = Gray();
  settings.format.size = size;
  settings.format.bits = settings.gray ? 8 : 24;
  // The controller takes no quality for grey pictures.
  if (!settings.gray) {
    // Preview overrides the choice for this scan without changing the stored value.
    settings.format.quality = values_[kQuality] == kStill && !preview ? capture::Quality::kStill
                                                                      : capture::Quality::kFast;
  }
  if (preview) {
    settings.area = {0, 0, size.width, size.height};
  } else {
    // The corners may be set in any order: 500 and 100 give a left edge of 100 and a width of 400.
    // minmax returns references, here to elements of values_; temporaries in their place would
    // dangle.
    const auto [left, right] = std::minmax(values_[kTopLeftX], values_[kBottomRightX]);
    const auto [top, bottom] = std::minmax(values_[kTopLeftY], values_[kBottomRightY]);
    settings.area = {left, top, right - left, bottom - top};
  }
  ExposureChoice& exposure = settings.source.exposure;
  exposure.automatic = values_[kAutoExposure] == SANE_TRUE;
  exposure.builtInTarget = brightnessAutomatic_;
  exposure.brightness = static_cast<uint16_t>(values_[kBrightness]);
  exposure.shutter = static_cast<uint16_t>(values_[kShutter]);
  exposure.gain = static_cast<uint16_t>(values_[kGain]);
  exposure.fixedGain = fixedGain_;
  settings.source.autoWhiteBalance = values_[kAutoWhiteBalance] == SANE_TRUE;
  // Turns the list index back into tenths, the reverse of GammaEntry.
  settings.source.gamma = static_cast<uint16_t>(capture::kGammaChoices[values_[kGamma]]);
  settings.source.sharpness = values_[kSharpness];
  return settings;
}

}  // namespace lumo::sane
