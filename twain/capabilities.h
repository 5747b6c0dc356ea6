// Capability negotiation (DG_CONTROL / DAT_CAPABILITY): the answers to the GET messages in new
// movable blocks, and the containers an application sets, read within their block's size.
#pragma once

#include "platform/twain/twain_types.h"
#include "twain/reply.h"

namespace lumo::twain {

// `transfer_mechanism` is the current ICAP_XFERMECH, which MSG_SET may change.
Reply NegotiateCapability(TW_UINT16 msg, TW_CAPABILITY* capability, TW_UINT32* transfer_mechanism);

}  // namespace lumo::twain
