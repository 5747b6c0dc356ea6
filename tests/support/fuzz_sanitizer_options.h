// Sanitizer defaults for a fuzzer that holds several of our modules at once. Include it in one
// source of the fuzzer only.
//
// Every module exports its own record under the one name lumo_module_info, and each is read
// through its own module's handle; AddressSanitizer takes the shared name for a violation of
// the one-definition rule. Where the fuzzer draws text, fontconfig's process-long caches are
// the known leak reports (LUMO_LSAN_SUPPRESSIONS names the file that lists them).
#pragma once

extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }

#ifdef LUMO_LSAN_SUPPRESSIONS
extern "C" const char* __lsan_default_options() { return "suppressions=" LUMO_LSAN_SUPPRESSIONS; }
#endif
