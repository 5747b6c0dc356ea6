/*
 * Formats one message into a fixed buffer and prints it when the level from the environment is
 * high enough.
 */
#include "integrations/sane/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace lumo::sane {

namespace {

int DebugLevel() {
  // Read once, at the first message; later changes to the variable are not seen.
  static const int level = [] {
    const char* text = std::getenv("SANE_DEBUG_LUMO");
    return text != nullptr ? std::atoi(text) : 0;
  }();
  return level;
}

}  // namespace

void DebugLog(int level, const char* format, ...) {
  if (DebugLevel() < level) return;
  char line[512];
  va_list arguments;
  va_start(arguments, format);
  // Cuts a message at 511 characters.
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  std::fprintf(stderr, "[lumo] %s\n", line);
}

}  // namespace lumo::sane
