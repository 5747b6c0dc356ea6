// ALSA reports every failed open on standard error; a missing device is an expected state here.
#pragma once

namespace lumo::media {

void SilenceAlsaMessages();

}  // namespace lumo::media
