// What one TWAIN operation answers: its return code and, for a failure, the condition code the
// source stores for DAT_STATUS.
#pragma once

#include "platform/twain/twain_codes.h"

namespace lumo::twain {

struct Reply {
  TW_UINT16 result;
  TW_UINT16 condition;
};

constexpr Reply Succeed(TW_UINT16 result = TWRC_SUCCESS) { return {result, TWCC_SUCCESS}; }
constexpr Reply FailWith(TW_UINT16 condition) { return {TWRC_FAILURE, condition}; }

}  // namespace lumo::twain
