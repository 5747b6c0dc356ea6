/*
 * Answers capability messages from one constant table. NegotiateCapability finds the capability's
 * row and splits the messages three ways: the GET messages go to Answer, which fills a newly
 * allocated container; MSG_SET goes to Set, which reads the application's container while it is
 * locked; the rest go to Other. The row's negotiation kind decides what Set and Other accept, its
 * container kind what Answer builds. The transfer mechanism is the only value that can change, and
 * the caller stores it.
 */
#include "twain/capabilities.h"

#include <array>
#include <cstring>

namespace lumo::twain {

namespace {

enum class Negotiation {
  kRefused,            // only the GET messages
  kIgnored,            // every other message succeeds without effect
  kResetOnly,          // MSG_RESET succeeds, nothing else
  kOnlyItsValue,       // MSG_SET of a TW_ONEVALUE holding the reported value succeeds
  kTransferMechanism,  // MSG_SET of a TW_ONEVALUE sets it, unchecked; the rest succeed
};

// The form of the answer to the GET messages. Answers to MSG_RESET and MSG_QUERYSUPPORT are a
// TW_ONEVALUE whatever stands here.
enum class Container { kOneValue, kEnumeration, kSupportedCaps };

// One row of kCapabilities. One-value rows use item and enumeration rows use choices, while the
// unused one stays zero. ICAP_XFERMECH also has item 0, because CurrentItem takes its value from
// the caller.
struct Capability {
  TW_UINT16 cap;
  Negotiation negotiation;
  Container container;
  TW_UINT16 item_type;
  TW_UINT32 item;                    // TW_ONEVALUE: the value (TW_FIX32 as its 4 bytes)
  std::array<TW_UINT16, 2> choices;  // TW_ENUMERATION: the first is current and default
};

// The whole part fills the low 16 bits and the fraction above it is zero: 640 becomes 0x00000280.
// The cast to TW_UINT16 keeps a negative number's sign bits out of the fraction, so -1 gives
// 0x0000FFFF.
constexpr TW_UINT32 Fix32Item(TW_INT16 whole) { return static_cast<TW_UINT16>(whole); }

// Find takes the first match, so a capability needs exactly one row. Except for CAP_SUPPORTEDCAPS
// itself, the rows are listed again in kSupportedCaps, and a new row has to be added there to be
// reported.
constexpr Capability kCapabilities[] = {
    {CAP_SUPPORTEDCAPS, Negotiation::kRefused, Container::kSupportedCaps, TWTY_UINT16, 0, {}},
    {ICAP_XFERMECH, Negotiation::kTransferMechanism, Container::kOneValue, TWTY_UINT16, 0, {}},
    {ICAP_UNITS, Negotiation::kRefused, Container::kOneValue, TWTY_UINT16, TWUN_PIXELS, {}},
    {ICAP_PIXELTYPE,
     Negotiation::kIgnored,
     Container::kEnumeration,
     TWTY_UINT16,
     0,
     {TWPT_RGB, TWPT_PALETTE}},
    {ICAP_BITDEPTH, Negotiation::kIgnored, Container::kEnumeration, TWTY_UINT16, 0, {24, 8}},
    {CAP_DEVICEONLINE, Negotiation::kIgnored, Container::kOneValue, TWTY_BOOL, 1, {}},
    {CAP_UICONTROLLABLE, Negotiation::kIgnored, Container::kOneValue, TWTY_BOOL, 1, {}},
    {CAP_XFERCOUNT, Negotiation::kIgnored, Container::kOneValue, TWTY_INT16, 1, {}},
    {ICAP_COMPRESSION,
     Negotiation::kOnlyItsValue,
     Container::kOneValue,
     TWTY_UINT16,
     TWCP_NONE,
     {}},
    {ICAP_BITORDER,
     Negotiation::kOnlyItsValue,
     Container::kOneValue,
     TWTY_UINT16,
     TWBO_MSBFIRST,
     {}},
    {ICAP_XRESOLUTION, Negotiation::kResetOnly, Container::kOneValue, TWTY_FIX32, Fix32Item(1), {}},
    {ICAP_YRESOLUTION, Negotiation::kResetOnly, Container::kOneValue, TWTY_FIX32, Fix32Item(1), {}},
    {ICAP_PHYSICALWIDTH,
     Negotiation::kRefused,
     Container::kOneValue,
     TWTY_FIX32,
     Fix32Item(640),
     {}},
    {ICAP_PHYSICALHEIGHT,
     Negotiation::kRefused,
     Container::kOneValue,
     TWTY_FIX32,
     Fix32Item(480),
     {}},
    {ICAP_PIXELFLAVOR,
     Negotiation::kResetOnly,
     Container::kOneValue,
     TWTY_UINT16,
     TWPF_CHOCOLATE,
     {}},
    {ICAP_PLANARCHUNKY, Negotiation::kRefused, Container::kOneValue, TWTY_UINT16, TWPC_CHUNKY, {}},
    {ICAP_SUPPORTEDSIZES,
     Negotiation::kResetOnly,
     Container::kOneValue,
     TWTY_UINT16,
     TWSS_NONE,
     {}},
};

// The order CAP_SUPPORTEDCAPS reports.
constexpr std::array<TW_UINT16, 16> kSupportedCaps = {
    ICAP_XFERMECH,      ICAP_UNITS,       ICAP_PIXELTYPE,      CAP_DEVICEONLINE,
    CAP_UICONTROLLABLE, CAP_XFERCOUNT,    ICAP_BITORDER,       ICAP_COMPRESSION,
    ICAP_XRESOLUTION,   ICAP_YRESOLUTION, ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH,
    ICAP_BITDEPTH,      ICAP_PIXELFLAVOR, ICAP_PLANARCHUNKY,   ICAP_SUPPORTEDSIZES};

// Block sizes as applications have always received them.
constexpr size_t kOneValueBytes = sizeof(TW_ONEVALUE);
// ItemList starts within the struct's size, so the two 16-bit choices added here fit behind its
// offset.
constexpr size_t kEnumerationBytes = sizeof(TW_ENUMERATION) + 2 * sizeof(TW_UINT16);
// The 6 covers ItemType (2 bytes) and NumItems (4 bytes), so 16 capabilities make 6 + 32 = 38
// bytes. This relies on ItemList starting at offset 6; adding padding to TW_ARRAY would make the
// list overrun the block.
constexpr size_t kArrayBytes = 6 + kSupportedCaps.size() * sizeof(TW_UINT16);

// Returns a pointer into the constant table, or null for an unknown capability, which the callers
// turn into TWCC_BADCAP.
const Capability* Find(TW_UINT16 cap) {
  for (const Capability& capability : kCapabilities) {
    if (capability.cap == cap) return &capability;
  }
  return nullptr;
}

bool IsGet(TW_UINT16 msg) {
  return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
}

// Copies bytes, so the field need not be aligned within the block. The argument's type sets how
// many bytes are written and must match the field, hence TW_UINT32{2} below and not a plain 2. A
// std::array goes in whole, as a list of items.
template <typename Field>
void Put(BYTE* block, size_t offset, Field value) {
  std::memcpy(block + offset, &value, sizeof value);
}

// The value MSG_GET reports as current: an enumeration's first choice.
TW_UINT32 CurrentItem(const Capability& capability, TW_UINT32 transfer_mechanism) {
  if (capability.cap == ICAP_XFERMECH) return transfer_mechanism;
  if (capability.container == Container::kEnumeration) return capability.choices[0];
  return capability.item;
}

// A new container of `size` bytes filled by `fill`, handed to the application in `out`.
template <typename Fill>
Reply AnswerWith(size_t size, TW_UINT16 container, const SharedMemory& memory, TW_CAPABILITY* out,
                 Fill fill) {
  TW_HANDLE block = memory.Allocate(size);
  if (block == nullptr) return FailWith(TWCC_LOWMEMORY);
  {
    // The inner scope ends the lock before the handle is passed on.
    SharedMemory::Lock lock(memory, block);
    if (!lock) {
      // The application has not seen this handle yet, so the block has to be released here.
      memory.Free(block);
      return FailWith(TWCC_LOWMEMORY);
    }
    fill(lock.data());
  }
  // Written only after the block is filled, so a failed request leaves the application's container
  // fields as they were.
  out->ConType = container;
  out->hContainer = block;
  return Succeed();
}

// Items travel as 32 bits whatever their type; a 16-bit value sits in the low half with zeros
// above it.
Reply AnswerOneValue(TW_UINT16 item_type, TW_UINT32 item, const SharedMemory& memory,
                     TW_CAPABILITY* out) {
  return AnswerWith(kOneValueBytes, TWON_ONEVALUE, memory, out, [&](BYTE* bytes) {
    Put(bytes, offsetof(TW_ONEVALUE, ItemType), item_type);
    Put(bytes, offsetof(TW_ONEVALUE, Item), item);
  });
}

// Does not learn which GET message was sent, so MSG_GETCURRENT on an enumeration also returns the
// full list with its current index.
Reply Answer(const Capability& capability, TW_UINT32 transfer_mechanism, const SharedMemory& memory,
             TW_CAPABILITY* out) {
  switch (capability.container) {
    case Container::kOneValue:
      return AnswerOneValue(capability.item_type, CurrentItem(capability, transfer_mechanism),
                            memory, out);
    case Container::kEnumeration:
      return AnswerWith(kEnumerationBytes, TWON_ENUMERATION, memory, out, [&](BYTE* bytes) {
        Put(bytes, offsetof(TW_ENUMERATION, ItemType), capability.item_type);
        Put(bytes, offsetof(TW_ENUMERATION, NumItems), TW_UINT32{2});
        // Index 0 has to agree with CurrentItem, which reports choices[0] after a reset.
        Put(bytes, offsetof(TW_ENUMERATION, CurrentIndex), TW_UINT32{0});
        Put(bytes, offsetof(TW_ENUMERATION, DefaultIndex), TW_UINT32{0});
        // Writes both choices at once; for ICAP_BITDEPTH these are 24 and 8.
        Put(bytes, offsetof(TW_ENUMERATION, ItemList), capability.choices);
      });
    case Container::kSupportedCaps:
      break;
  }
  // Reached only by the kSupportedCaps kind, whose list comes from the constant and not from the
  // row.
  return AnswerWith(kArrayBytes, TWON_ARRAY, memory, out, [&](BYTE* bytes) {
    Put(bytes, offsetof(TW_ARRAY, ItemType), capability.item_type);
    Put(bytes, offsetof(TW_ARRAY, NumItems), static_cast<TW_UINT32>(kSupportedCaps.size()));
    Put(bytes, offsetof(TW_ARRAY, ItemList), kSupportedCaps);
  });
}

// The Item of a TW_ONEVALUE container, when the block is one and holds it.
bool OneValueItem(TW_UINT16 con_type, const BYTE* bytes, size_t size, TW_UINT32* item) {
  // The size test comes before the copy, so a block too small for a TW_ONEVALUE is never read.
  if (con_type != TWON_ONEVALUE || size < kOneValueBytes) return false;
  std::memcpy(item, bytes + offsetof(TW_ONEVALUE, Item), sizeof *item);
  return true;
}

// The caller holds the lock on the container; bytes must stay readable for size bytes until this
// returns.
Reply Set(const Capability* capability, TW_UINT16 con_type, const BYTE* bytes, size_t size,
          TW_UINT32* transfer_mechanism) {
  if (capability == nullptr) return FailWith(TWCC_BADCAP);
  TW_UINT32 item = 0;
  switch (capability->negotiation) {
    case Negotiation::kIgnored:
      return Succeed();
    case Negotiation::kTransferMechanism:
      // Another container type still succeeds but leaves the mechanism unchanged.
      if (OneValueItem(con_type, bytes, size, &item)) *transfer_mechanism = item;
      return Succeed();
    case Negotiation::kOnlyItsValue:
      // All 32 bits are compared, so a 16-bit value with stray bits in its upper half is refused.
      if (OneValueItem(con_type, bytes, size, &item) && item == capability->item) return Succeed();
      return FailWith(TWCC_BADCAP);
    case Negotiation::kRefused:
    case Negotiation::kResetOnly:
      break;
  }
  return FailWith(TWCC_BADCAP);
}

// The operations MSG_QUERYSUPPORT reports, as TWQC_ flags.
TW_INT32 SupportedOperations(Negotiation negotiation) {
  constexpr TW_INT32 kGet = 0x0001 | 0x0004 | 0x0008;  // GET, GETDEFAULT, GETCURRENT
  constexpr TW_INT32 kSet = 0x0002;
  constexpr TW_INT32 kReset = 0x0010;
  switch (negotiation) {
    case Negotiation::kIgnored:
    case Negotiation::kTransferMechanism:
      // Gives 0x000D | 0x0002 | 0x0010 = 0x001F.
      return kGet | kSet | kReset;
    case Negotiation::kOnlyItsValue:
      return kGet | kSet;
    case Negotiation::kResetOnly:
      return kGet | kReset;
    case Negotiation::kRefused:
      break;
  }
  return kGet;
}

// A RESET or QUERYSUPPORT that succeeds hands back the container an application reads next: the
// current value, which the reset leaves as it was, or the supported operations.
Reply Other(const Capability* capability, TW_UINT16 msg, TW_UINT32 transfer_mechanism,
            const SharedMemory& memory, TW_CAPABILITY* out) {
  if (capability == nullptr) return FailWith(TWCC_BADCAP);
  bool succeeds = false;
  switch (capability->negotiation) {
    case Negotiation::kIgnored:
    case Negotiation::kTransferMechanism:
      succeeds = true;
      break;
    case Negotiation::kResetOnly:
      // Every other message that arrives here, MSG_QUERYSUPPORT included, is refused for this
      // kind.
      succeeds = msg == MSG_RESET;
      break;
    case Negotiation::kRefused:
    case Negotiation::kOnlyItsValue:
      break;
  }
  if (!succeeds) return FailWith(TWCC_BADCAP);
  if (msg == MSG_RESET) {
    // Even an enumeration is answered with a single value here: a reset of ICAP_BITDEPTH returns
    // 24, not the list of 24 and 8.
    return AnswerOneValue(capability->item_type, CurrentItem(*capability, transfer_mechanism),
                          memory, out);
  }
  if (msg == MSG_QUERYSUPPORT) {
    // The flags have a type of their own, so the capability's item type is not used.
    return AnswerOneValue(TWTY_INT32,
                          static_cast<TW_UINT32>(SupportedOperations(capability->negotiation)),
                          memory, out);
  }
  // Any other message succeeds without a new container, and the application's fields stay
  // untouched.
  return Succeed();
}

}  // namespace

// transfer_mechanism must not be null, since it is dereferenced without a test. The capability
// pointer is tested.
Reply NegotiateCapability(TW_UINT16 msg, TW_CAPABILITY* capability, TW_UINT32* transfer_mechanism,
                          const SharedMemory& memory) {
  if (capability == nullptr) return FailWith(TWCC_BADVALUE);
  const Capability* known = Find(capability->Cap);
  if (IsGet(msg)) {
    if (known == nullptr) return FailWith(TWCC_BADCAP);
    return Answer(*known, *transfer_mechanism, memory, capability);
  }
  if (msg != MSG_SET) return Other(known, msg, *transfer_mechanism, memory, capability);

  // MSG_SET checks the container type first, then the block, and the capability last. An unknown
  // capability in an unknown container type therefore gets TWCC_BADPROTOCOL, not TWCC_BADCAP.
  const TW_UINT16 con_type = capability->ConType;
  if (con_type != TWON_ARRAY && con_type != TWON_ENUMERATION && con_type != TWON_ONEVALUE &&
      con_type != TWON_RANGE)
    return FailWith(TWCC_BADPROTOCOL);
  // Held until the function returns, because Set reads through lock.data().
  SharedMemory::Lock lock(memory, capability->hContainer);
  if (!lock) return FailWith(TWCC_BADVALUE);
  // A block of the manager's allocator tells no size: its container type says what it holds,
  // and of a container only a TW_ONEVALUE is ever read.
  const size_t size = memory.KnownSize(capability->hContainer).value_or(kOneValueBytes);
  return Set(known, con_type, lock.data(), size, transfer_mechanism);
}

}  // namespace lumo::twain
