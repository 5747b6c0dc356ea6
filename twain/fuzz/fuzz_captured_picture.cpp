// Reading the grabbed picture file back: whatever the file holds, the reader answers with an
// empty block or a whole packed DIB that the transfers can describe, and never reads past the
// file's bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/memory.h"
#include "twain/captured_picture.h"
#include "twain/prepared_image.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  static const std::string path = "/tmp/fuzz_captured_picture." + std::to_string(getpid());
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const lumo::twain::OwnedBlock picture = lumo::twain::ReadCapturedPicture(path);
  if (picture.size() != 0) {
    const void* bytes = GlobalLock(picture.get());
    if (!lumo::twain::DescribePackedDib(static_cast<const BYTE*>(bytes), picture.size())) {
      std::abort();
    }
    GlobalUnlock(picture.get());
  }
  std::remove(path.c_str());
  return 0;
}
