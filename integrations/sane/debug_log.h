// Messages for whoever runs a SANE program with SANE_DEBUG_LUMO set to a level, as every SANE
// backend offers: 1 errors, 2 what a scan did, 3 and above every call.
#pragma once

namespace lumo::sane {

constexpr int kDebugErrors = 1;
constexpr int kDebugScans = 2;
constexpr int kDebugCalls = 3;

// printf-style, to standard error, when SANE_DEBUG_LUMO is at least `level`.
void DebugLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace lumo::sane
