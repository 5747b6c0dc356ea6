// The user's language: Japanese texts when a language library named after this library and the
// user's country, such as LUMO_JPN.DLL, lies beside it. Only its existence counts.
#pragma once

#include <cstdint>

namespace lumo::controller {

// 1 when the language library loads, else 0.
int32_t ChooseLanguage();

}  // namespace lumo::controller
