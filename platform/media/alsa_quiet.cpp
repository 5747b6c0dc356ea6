/*
 * Installs a do-nothing ALSA error handler once, however many callers or threads ask for silence.
 */
#include "platform/media/alsa_quiet.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace lumo::media {
namespace {

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaMessage); });
}

}  // namespace lumo::media
