// The library's string table: tuning constants as decimal text, so they can change without code.
#include "colour/string_ids.h"
#include "platform/base/resources.h"

namespace {

const LumoStringResource kStrings[] = {
    {lumo::colour::kStringExposureTarget, "70"},
    {lumo::colour::kStringWhiteBalanceStep, "0.50"},
    {lumo::colour::kStringWhiteBalanceLimit, "2.50"},
    {lumo::colour::kStringExposureDamping, "0.20"},
    {lumo::colour::kStringListSeparators, " \t,"},
    {lumo::colour::kStringLumaChromaFactors,
     "0.14, 0.22, \t1.80, 0.501, 1.30, \t12.0, 8.50, \t0.080, 0.100"},
    {lumo::colour::kStringBayerGains, "2.0, 2.0"},
    {lumo::colour::kStringBayerMatrix,
     "3.00, -0.600, -0.2,  -0.400,  2.40, -0.500,  -0.200, -0.500, 2.20"},
};

}  // namespace

LUMO_MODULE_RESOURCES = {sizeof(kStrings) / sizeof(kStrings[0]), kStrings, 0, nullptr};
