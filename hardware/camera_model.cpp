/*
 * Describes each simulated camera as a constant profile and turns names such as "sim:L1r104" into
 * a profile plus a device revision. The profiles are compile-time constants with static storage,
 * so the pointers that both lookup functions hand out stay valid for the life of the program. The
 * name table points into the profiles, and several names may share one.
 */
#include "hardware/camera_model.h"

#include <cctype>
#include <string>

namespace lumo::hardware {
namespace {

// The L1 profile and the fallback read full-resolution windows with this mapping and reduced ones
// with kBinnedShutter; the S1 and S2 profiles use kTwoSlopeShutter for both.
constexpr RegisterMapping kWideShutter{0, -0.774, 523, 0, 0};
constexpr RegisterMapping kBinnedShutter{0, -0.771, 261, 0, 0};
constexpr RegisterMapping kTwoSlopeShutter{22, -0.3157, 255, -10.105, 475};
constexpr RegisterMapping kDecadeGain{0, 0.08, -48, 0, 0};
constexpr RegisterMapping kFixedGain{0, 0.0075, 4.5, 0, 0};

// The initialisers are positional and must follow the field order of CameraModel; two swapped
// neighbours of the same type would still compile. The widest line is 644 + 16 = 660 bytes, and a
// commanded width of 660 counts the black columns, leaving 644 for the picture.
constexpr CameraModel kL1{"LUMO-L1",
                          0x13,
                          Mosaic::kBayer,
                          WindowForm::kWidthHeight,
                          7,
                          1,
                          644,
                          482,
                          16,
                          true,
                          {1023, 640},
                          kWideShutter,
                          kBinnedShutter,
                          kDecadeGain,
                          240,
                          2000,
                          16,
                          3};

constexpr CameraModel kS2{"LUMO-S2",
                          0x13,
                          Mosaic::kLumaChroma,
                          WindowForm::kWidthHeight,
                          7,
                          1,
                          324,
                          242,
                          2,
                          true,
                          {896, 512},
                          kTwoSlopeShutter,
                          kTwoSlopeShutter,
                          kDecadeGain,
                          300,
                          1000,
                          16,
                          2};

// The window is given by inclusive corners: start column 8 and end column 331 make 324 columns.
// The black column is not part of that width, so the camera appends it and a full line has 325
// bytes.
constexpr CameraModel kS1{"LUMO-S1",
                          0x10,
                          Mosaic::kLumaChroma,
                          WindowForm::kEndCoordinates,
                          8,
                          1,
                          324,
                          242,
                          1,
                          false,
                          {768, 384},
                          kTwoSlopeShutter,
                          kTwoSlopeShutter,
                          kFixedGain,
                          300,
                          600,
                          1,
                          0};

// A product no profile knows: built like the L1.
constexpr CameraModel kOther{"USB Camera",
                             0x21,
                             Mosaic::kBayer,
                             WindowForm::kWidthHeight,
                             7,
                             1,
                             644,
                             482,
                             16,
                             true,
                             {1023, 640},
                             kWideShutter,
                             kBinnedShutter,
                             kDecadeGain,
                             240,
                             2000,
                             16,
                             3};

struct NamedVariant {
  const char* name;
  CameraVariant variant;
};

// Names must be in lower case, because the lookup lowers only the name it is asked for. The digits
// after 'r' are the revision in hexadecimal, so "r104" is 0x104; a bare "sim:s2" stands for 0x101.
constexpr NamedVariant kVariants[] = {
    {"sim:l1", {&kL1, 0x100}},     {"sim:l1r100", {&kL1, 0x100}},   {"sim:l1r104", {&kL1, 0x104}},
    {"sim:s2", {&kS2, 0x101}},     {"sim:s2r101", {&kS2, 0x101}},   {"sim:s2r102", {&kS2, 0x102}},
    {"sim:s2r103", {&kS2, 0x103}}, {"sim:s2r105", {&kS2, 0x105}},   {"sim:s2r106", {&kS2, 0x106}},
    {"sim:s1", {&kS1, 0x100}},     {"sim:other", {&kOther, 0x100}},
};

}  // namespace

// The array is static so that the returned span outlives the call. kOther is left out, being no
// Lumo model.
std::span<const CameraModel* const> LumoCameraModels() {
  static constexpr const CameraModel* kModels[] = {&kL1, &kS1, &kS2};
  return kModels;
}

// Names must match in full apart from case. `variant` may be null when just the existence of a
// name matters, and it is left untouched when nothing matches.
bool FindCameraVariant(std::string_view name, CameraVariant* variant) {
  std::string lower(name);
  // std::tolower is undefined for negative values other than EOF, hence the step through unsigned
  // char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedVariant& entry : kVariants) {
    if (lower == entry.name) {
      if (variant != nullptr) *variant = entry.variant;
      return true;
    }
  }
  return false;
}

}  // namespace lumo::hardware
