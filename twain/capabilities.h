// Capability negotiation (DG_CONTROL / DAT_CAPABILITY): the answers to the GET messages in new
// movable blocks, and the containers an application sets, read within their block's size.
#pragma once

#include "platform/twain/twain_types.h"
#include "twain/reply.h"
#include "twain/shared_memory.h"

namespace lumo::twain {

// `transfer_mechanism` is the current ICAP_XFERMECH, which MSG_SET may change; answers are
// allocated from, and containers read through, `memory`.
Reply NegotiateCapability(TW_UINT16 msg, TW_CAPABILITY* capability, TW_UINT32* transfer_mechanism,
                          const SharedMemory& memory);

}  // namespace lumo::twain
