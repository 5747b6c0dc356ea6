// The controller's dialog templates and icon, kept in its resource table, and the ids of the
// controls its dialog procedures address.
#pragma once

#include "platform/ui/dialog.h"

namespace lumo::controller {

// Resource ids; the Japanese templates share the control ids of the English ones.
constexpr WORD kPlugInPageTemplate = 101;
constexpr WORD kVersionPageTemplate = 102;
constexpr WORD kSourceDialogTemplate = 103;
constexpr WORD kFormatDialogTemplate = 105;
constexpr WORD kHardwareBoxTemplate = 106;
constexpr WORD kSourceDialogTemplateJapanese = 107;
constexpr WORD kHardwareBoxTemplateJapanese = 108;
constexpr WORD kFormatDialogTemplateJapanese = 109;
constexpr WORD kPlugInPageTemplateJapanese = 110;
constexpr WORD kProductIcon = 113;

// Video Source dialog.
enum SourceDialogControl : int {
  kVideoFormatButton = 1005,
  kExposureAuto = 1009,
  kExposureBrightness = 1010,
  kBrightnessTrackbar = 1011,
  kBrightnessEdit = 1012,
  kWhiteBalanceAuto = 1013,
  kWhiteBalanceManual = 1014,
  kRedTrackbar = 1015,
  kRedEdit = 1016,
  kGreenTrackbar = 1017,
  kGreenEdit = 1018,
  kBlueTrackbar = 1019,
  kBlueEdit = 1020,
  kGammaList = 1021,
  kSharpnessList = 1022,
  kExposureManual = 1023,
  kShutterTrackbar = 1024,
  kShutterEdit = 1025,
  kGainTrackbar = 1026,
  kGainEdit = 1027,
  kSharpnessGroup = 1045,
  kRedLabel = 1046,
  kBlueLabel = 1047,
  kGreenLabel = 1048,
  kWhiteBalanceGroup = 1049,
};

// Video Format dialog and its Hardware Information box.
enum FormatDialogControl : int {
  kSizeList = 1000,
  kDepthList = 1005,
  kZoomIn = 1006,
  kZoomOut = 1007,
  kMoreButton = 1008,
  kHardwareText = 1030,
  kHighQuality = 1031,
  kHighSpeed = 1032,
  kQvgaButton = 1040,
  kSixteenthButton = 1041,
  kCifButton = 1042,
  kQcifButton = 1043,
  kVgaButton = 1044,
};

// Configuration sheet pages.
enum ConfigSheetControl : int {
  kPreferenceButton = 3,
  kPlugInList = 1000,
  kProductLine = 1044,
  kVersionLine = 1051,
};

extern const LumoDialogTemplate kSourceDialog;
extern const LumoDialogTemplate kSourceDialogJapanese;
extern const LumoDialogTemplate kFormatDialog;
extern const LumoDialogTemplate kFormatDialogJapanese;
extern const LumoDialogTemplate kHardwareBox;
extern const LumoDialogTemplate kHardwareBoxJapanese;
extern const LumoDialogTemplate kPlugInPage;
extern const LumoDialogTemplate kPlugInPageJapanese;
extern const LumoDialogTemplate kVersionPage;
// The product icon in the text form of icon resources.
extern const char kProductIconText[];
extern const size_t kProductIconTextSize;

}  // namespace lumo::controller
