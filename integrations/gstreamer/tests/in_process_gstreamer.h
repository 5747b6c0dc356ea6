// GStreamer started once in the test process, with the build tree's plugin in its registry.
#pragma once

namespace lumo::test {

// False when lumosrc cannot be found.
bool StartGStreamer();

}  // namespace lumo::test
