// The user's language: Japanese texts when a language library named after this library and the
// user's country, such as LUMO_JPN.DLL, lies beside it. Only its existence counts.
#pragma once

#include <cstdint>

#include "controller/controller_state.h"

namespace lumo::controller {

// 1 when the language library loads, else 0.
int32_t ChooseLanguage();
// Makes the choice on first use in the process and keeps it; the state's language flag.
int32_t ChosenLanguage(ControllerState& state);

}  // namespace lumo::controller
