// Ids of the library's string table: the tuning constants, kept as decimal text.
#pragma once

#include <cstdint>

namespace lumo::colour {

constexpr uint32_t kStringExposureTarget = 1;
constexpr uint32_t kStringWhiteBalanceStep = 2;
constexpr uint32_t kStringWhiteBalanceLimit = 3;
constexpr uint32_t kStringExposureDamping = 4;
constexpr uint32_t kStringListSeparators = 100;
constexpr uint32_t kStringLumaChromaFactors = 101;
constexpr uint32_t kStringBayerGains = 105;
constexpr uint32_t kStringBayerMatrix = 106;

}  // namespace lumo::colour
