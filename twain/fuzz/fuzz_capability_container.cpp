// Capability negotiation over arbitrary containers: whatever block, container type, capability
// and message an application passes, the source must answer without reading outside the block,
// and any container it hands back must be a whole block of the size it promises.
#include <cstdlib>
#include <cstring>

#include "platform/base/memory.h"
#include "twain/capabilities.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
  if (size < 6) return 0;
  TW_CAPABILITY capability{};
  TW_UINT16 msg = 0;
  std::memcpy(&capability.Cap, data, 2);
  std::memcpy(&capability.ConType, data + 2, 2);
  std::memcpy(&msg, data + 4, 2);
  HGLOBAL container = GlobalAlloc(GMEM_MOVEABLE, size - 6);
  if (container == nullptr) return 0;
  std::memcpy(GlobalLock(container), data + 6, size - 6);
  GlobalUnlock(container);
  capability.hContainer = container;

  TW_UINT32 mechanism = 0;
  const lumo::twain::SharedMemory memory;
  const lumo::twain::Reply reply =
      lumo::twain::NegotiateCapability(msg, &capability, &mechanism, memory);
  if (reply.result == TWRC_SUCCESS && capability.hContainer != container) {
    // A GET answer: a fresh block at least as long as its fixed part.
    if (GlobalSize(capability.hContainer) < sizeof(TW_ONEVALUE)) std::abort();
    GlobalFree(capability.hContainer);
  }
  if (reply.result == TWRC_FAILURE && reply.condition == TWCC_SUCCESS) std::abort();
  GlobalFree(container);
  return 0;
}
