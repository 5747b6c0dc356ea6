// The picture a grab leaves in the temporary BMP file, read back as a packed DIB in a movable
// block: 8- and 24-bit pictures as they are, 16-bit (5-5-5) pictures widened to 24 bits.
#pragma once

#include <string>

#include "twain/global_block.h"

namespace lumo::twain {

// Reads and deletes the file. An empty block when it cannot be read, is not a whole bottom-up
// uncompressed BMP of 8, 16 or 24 bits, or memory runs out.
OwnedBlock ReadCapturedPicture(const std::string& path);

}  // namespace lumo::twain
