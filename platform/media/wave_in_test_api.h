// What tests use to follow the sound input.
#pragma once

#define LUMO_MEDIA_TEST_API __attribute__((visibility("default")))

namespace lumo::media {

// True when no open input device has anything more to hand back: each is stopped or has come to
// the end of its source (a file played at the fast pace does), and none is handing a buffer back
// at this moment.
LUMO_MEDIA_TEST_API bool InputsDrained();

}  // namespace lumo::media
