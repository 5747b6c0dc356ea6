// Capability negotiation through the source manager: every answer with its container, and what
// each capability does with the other messages and with wrong containers.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/memory.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

// One capability and the answer expected from it, the same for all three get messages. An
// enumeration row needs exactly two items, as the test reads two.
struct GetCase {
  TW_UINT16 cap;
  TW_UINT16 con_type;
  TW_UINT16 item_type;
  std::vector<TW_UINT32> items;  // ONEVALUE: the Item; ENUMERATION: the items
};

// The bytes of a container, read back as an application reads them.
struct Container {
  std::vector<uint8_t> bytes;
  template <typename T>
  T At(size_t offset) const {
    // Copied out rather than read through a cast pointer, because the containers are packed: a
    // 32-bit field at offset 2 is not aligned. The offset is not checked, so offset + sizeof(T)
    // must stay within bytes.
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
  }
};

// The application owns a container it is handed, so this copies the bytes and frees the block; the
// handle is dead afterwards. The length is that of the block itself, which lets the tests check
// how much the source allocated.
Container Take(TW_HANDLE handle) {
  Container container;
  container.bytes.resize(GlobalSize(handle));
  std::memcpy(container.bytes.data(), GlobalLock(handle), container.bytes.size());
  GlobalUnlock(handle);
  GlobalFree(handle);
  return container;
}

// A TW_FIX32 as it looks when read as one 32-bit number: Whole comes first in memory, so on a
// little-endian machine it is the low half and the fraction above it is 0. Fix32(640) is
// 0x00000280. The cast to 16 bits keeps the sign of a negative value out of the fraction.
constexpr TW_UINT32 Fix32(TW_INT16 whole) { return static_cast<TW_UINT16>(whole); }

class CapabilityGet : public testing::TestWithParam<GetCase> {};

// Nothing has been set in this fresh session, so the current value, the default and the plain
// answer must all agree. Each message hands out a container of its own, which Take frees before
// the next call.
TEST_P(CapabilityGet, AnswersEveryGetMessageWithItsContainer) {
  const GetCase& expected = GetParam();
  TwainApplication app;
  app.Reach(4);
  for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
    TW_CAPABILITY capability{expected.cap, 0, nullptr};
    ASSERT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability), TWRC_SUCCESS);
    EXPECT_EQ(app.Condition(), TWCC_SUCCESS);
    // The plus makes a temporary copy of the packed field, so that the assertion's reference does
    // not point into the packed structure.
    ASSERT_EQ(+capability.ConType, expected.con_type);
    const Container c = Take(capability.hContainer);
    EXPECT_EQ(c.At<TW_UINT16>(0), expected.item_type);
    if (expected.con_type == TWON_ONEVALUE) {
      // ItemType takes 2 bytes and Item 4, with no padding between them.
      ASSERT_EQ(c.bytes.size(), 6u);
      EXPECT_EQ(c.At<TW_UINT32>(2), expected.items[0]);
    } else {
      // The fields before the list take 2 + 4 + 4 + 4 = 14 bytes and the two 16-bit items 4 more,
      // which makes 18; the block is expected to be two bytes longer than that.
      ASSERT_EQ(c.bytes.size(), 20u);
      EXPECT_EQ(c.At<TW_UINT32>(2), 2u);   // NumItems
      EXPECT_EQ(c.At<TW_UINT32>(6), 0u);   // CurrentIndex
      EXPECT_EQ(c.At<TW_UINT32>(10), 0u);  // DefaultIndex
      // With both indexes 0, the first item is the current value and the default as well, so the
      // order of the items in a row matters.
      EXPECT_EQ(c.At<TW_UINT16>(14), expected.items[0]);
      EXPECT_EQ(c.At<TW_UINT16>(16), expected.items[1]);
    }
  }
}

// The rows describe one consistent picture: 640 by 480 at a resolution of 1 with pixels as the
// unit. RGB and a depth of 24 stand first in their lists and are therefore the defaults.
INSTANTIATE_TEST_SUITE_P(
    Lumo32, CapabilityGet,
    testing::Values(GetCase{ICAP_XFERMECH, TWON_ONEVALUE, TWTY_UINT16, {TWSX_NATIVE}},
                    GetCase{ICAP_UNITS, TWON_ONEVALUE, TWTY_UINT16, {TWUN_PIXELS}},
                    GetCase{
                        ICAP_PIXELTYPE, TWON_ENUMERATION, TWTY_UINT16, {TWPT_RGB, TWPT_PALETTE}},
                    GetCase{ICAP_BITDEPTH, TWON_ENUMERATION, TWTY_UINT16, {24, 8}},
                    GetCase{CAP_DEVICEONLINE, TWON_ONEVALUE, TWTY_BOOL, {1}},
                    GetCase{CAP_UICONTROLLABLE, TWON_ONEVALUE, TWTY_BOOL, {1}},
                    GetCase{CAP_XFERCOUNT, TWON_ONEVALUE, TWTY_INT16, {1}},
                    GetCase{ICAP_COMPRESSION, TWON_ONEVALUE, TWTY_UINT16, {TWCP_NONE}},
                    GetCase{ICAP_BITORDER, TWON_ONEVALUE, TWTY_UINT16, {TWBO_MSBFIRST}},
                    GetCase{ICAP_XRESOLUTION, TWON_ONEVALUE, TWTY_FIX32, {Fix32(1)}},
                    GetCase{ICAP_YRESOLUTION, TWON_ONEVALUE, TWTY_FIX32, {Fix32(1)}},
                    GetCase{ICAP_PHYSICALWIDTH, TWON_ONEVALUE, TWTY_FIX32, {Fix32(640)}},
                    GetCase{ICAP_PHYSICALHEIGHT, TWON_ONEVALUE, TWTY_FIX32, {Fix32(480)}},
                    GetCase{ICAP_PIXELFLAVOR, TWON_ONEVALUE, TWTY_UINT16, {TWPF_CHOCOLATE}},
                    GetCase{ICAP_PLANARCHUNKY, TWON_ONEVALUE, TWTY_UINT16, {TWPC_CHUNKY}},
                    GetCase{ICAP_SUPPORTEDSIZES, TWON_ONEVALUE, TWTY_UINT16, {TWSS_NONE}}));

// The list leaves out CAP_SUPPORTEDCAPS itself. Its refusal of MSG_SET is a row of the
// CapabilityOther table.
TEST(Lumo32Capabilities, SupportedCapsListsTheSixteenInOrderAndRefusesSet) {
  TwainApplication app;
  app.Reach(4);
  TW_CAPABILITY capability{CAP_SUPPORTEDCAPS, 0, nullptr};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
  ASSERT_EQ(+capability.ConType, TWON_ARRAY);
  const Container c = Take(capability.hContainer);
  // An array has a 2-byte ItemType and a 4-byte NumItems before its list: 6 + 16 * 2 = 38, with
  // nothing after the last item.
  ASSERT_EQ(c.bytes.size(), 38u);
  EXPECT_EQ(c.At<TW_UINT16>(0), TWTY_UINT16);
  ASSERT_EQ(c.At<TW_UINT32>(2), 16u);
  const TW_UINT16 order[16] = {
      ICAP_XFERMECH,      ICAP_UNITS,       ICAP_PIXELTYPE,      CAP_DEVICEONLINE,
      CAP_UICONTROLLABLE, CAP_XFERCOUNT,    ICAP_BITORDER,       ICAP_COMPRESSION,
      ICAP_XRESOLUTION,   ICAP_YRESOLUTION, ICAP_PHYSICALHEIGHT, ICAP_PHYSICALWIDTH,
      ICAP_BITDEPTH,      ICAP_PIXELFLAVOR, ICAP_PLANARCHUNKY,   ICAP_SUPPORTEDSIZES};
  for (size_t i = 0; i < 16; ++i) EXPECT_EQ(c.At<TW_UINT16>(6 + 2 * i), order[i]) << i;
}

// A message sent to one capability, with the return code and condition code it must give. con_type
// and item are sent with every message, and are 0 in the rows where they carry no meaning.
struct OtherCase {
  TW_UINT16 cap;
  TW_UINT16 msg;
  TW_UINT16 con_type;  // for MSG_SET
  TW_UINT32 item;      // the Item of a TW_ONEVALUE sent with MSG_SET
  TW_UINT16 result;
  TW_UINT16 condition;
};

class CapabilityOther : public testing::TestWithParam<OtherCase> {};

// The same bytes go out under whatever container type the row names: a 16-bit type, the item at
// offset 2, then zeros from GHND. Read as a TW_ENUMERATION, the item falls on NumItems, so an ENUM
// row with item 0 announces an empty list.
TEST_P(CapabilityOther, AnswersAsTheCapabilityAllows) {
  const OtherCase& c = GetParam();
  TwainApplication app;
  app.Reach(4);
  // Every container is sent in a block long enough for any of them.
  HGLOBAL block = GlobalAlloc(GHND, 64);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  const TW_UINT16 item_type = TWTY_UINT16;
  std::memcpy(bytes, &item_type, 2);
  std::memcpy(bytes + 2, &c.item, 4);
  GlobalUnlock(block);
  TW_CAPABILITY capability{c.cap, c.con_type, block};
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, c.msg, &capability), c.result);
  EXPECT_EQ(app.Condition(), c.condition);
  // A reset or query that succeeds answers with a container of its own.
  const bool answers =
      c.result == TWRC_SUCCESS && (c.msg == MSG_RESET || c.msg == MSG_QUERYSUPPORT);
  // A handle that differs from the one sent shows that the source made a new container. In the
  // other cases, a successful MSG_SET included, the handle must come back untouched.
  if (answers) {
    EXPECT_NE(+capability.hContainer, block);
    EXPECT_EQ(capability.ConType, TWON_ONEVALUE);
    Take(capability.hContainer);
  } else {
    EXPECT_EQ(+capability.hContainer, block);
  }
  // The block sent stays the application's whatever the outcome, so it is freed here in both
  // cases; Take has freed only the source's own answer.
  GlobalFree(block);
}

constexpr TW_UINT16 F = TWRC_FAILURE;
constexpr TW_UINT16 S = TWRC_SUCCESS;
constexpr TW_UINT16 ONE = TWON_ONEVALUE;
constexpr TW_UINT16 ENUM = TWON_ENUMERATION;

// The container type is judged before the capability: the unknown 0x1234 gives TWCC_BADCAP with a
// TW_ONEVALUE but TWCC_BADPROTOCOL with type 9. TWAIN's container types run from 3 to 6, so 2 and
// 7 lie just outside. Accepting a value and listing it are separate matters: ICAP_PIXELTYPE takes
// TWPT_GRAY, which its enumeration does not offer, while ICAP_PIXELFLAVOR refuses even the value
// it reports.
INSTANTIATE_TEST_SUITE_P(
    Lumo32, CapabilityOther,
    testing::Values(OtherCase{CAP_SUPPORTEDCAPS, MSG_SET, ONE, 0, F, TWCC_BADCAP},
                    OtherCase{CAP_SUPPORTEDCAPS, MSG_RESET, 0, 0, F, TWCC_BADCAP},
                    OtherCase{ICAP_XFERMECH, MSG_SET, ENUM, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_XFERMECH, MSG_RESET, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_XFERMECH, MSG_SET, 2, 0, F,
                              TWCC_BADPROTOCOL},  // no such container
                    OtherCase{ICAP_XFERMECH, MSG_SET, 7, 0, F, TWCC_BADPROTOCOL},
                    OtherCase{ICAP_UNITS, MSG_SET, ONE, TWUN_PIXELS, F, TWCC_BADCAP},
                    OtherCase{ICAP_PIXELTYPE, MSG_SET, ONE, TWPT_GRAY, S, TWCC_SUCCESS},
                    OtherCase{ICAP_PIXELTYPE, MSG_RESET, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_BITDEPTH, MSG_SET, TWON_RANGE, 1, S, TWCC_SUCCESS},
                    OtherCase{CAP_DEVICEONLINE, MSG_QUERYSUPPORT, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{CAP_UICONTROLLABLE, MSG_SET, ONE, 0, S, TWCC_SUCCESS},
                    OtherCase{CAP_XFERCOUNT, MSG_SET, ONE, 5, S, TWCC_SUCCESS},
                    OtherCase{ICAP_COMPRESSION, MSG_SET, ONE, TWCP_NONE, S, TWCC_SUCCESS},
                    OtherCase{ICAP_COMPRESSION, MSG_SET, ONE, 1, F, TWCC_BADCAP},
                    OtherCase{ICAP_COMPRESSION, MSG_SET, ENUM, TWCP_NONE, F, TWCC_BADCAP},
                    OtherCase{ICAP_COMPRESSION, MSG_RESET, 0, 0, F, TWCC_BADCAP},
                    OtherCase{ICAP_BITORDER, MSG_SET, ONE, TWBO_MSBFIRST, S, TWCC_SUCCESS},
                    OtherCase{ICAP_BITORDER, MSG_SET, ONE, TWBO_LSBFIRST, F, TWCC_BADCAP},
                    OtherCase{ICAP_XRESOLUTION, MSG_RESET, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_XRESOLUTION, MSG_SET, ONE, 1, F, TWCC_BADCAP},
                    OtherCase{ICAP_YRESOLUTION, MSG_RESET, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_YRESOLUTION, MSG_QUERYSUPPORT, 0, 0, F, TWCC_BADCAP},
                    OtherCase{ICAP_PHYSICALWIDTH, MSG_RESET, 0, 0, F, TWCC_BADCAP},
                    OtherCase{ICAP_PHYSICALHEIGHT, MSG_SET, ONE, 480, F, TWCC_BADCAP},
                    OtherCase{ICAP_PIXELFLAVOR, MSG_RESET, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_PIXELFLAVOR, MSG_SET, ONE, TWPF_CHOCOLATE, F, TWCC_BADCAP},
                    OtherCase{ICAP_PLANARCHUNKY, MSG_RESET, 0, 0, F, TWCC_BADCAP},
                    OtherCase{ICAP_SUPPORTEDSIZES, MSG_RESET, 0, 0, S, TWCC_SUCCESS},
                    OtherCase{ICAP_SUPPORTEDSIZES, MSG_SET, ONE, TWSS_NONE, F, TWCC_BADCAP},
                    OtherCase{0x1234, MSG_GET, 0, 0, F, TWCC_BADCAP},
                    OtherCase{0x1234, MSG_SET, ONE, 0, F, TWCC_BADCAP},
                    OtherCase{0x1234, MSG_SET, 9, 0, F, TWCC_BADPROTOCOL}));

// The type and value expected in the TW_ONEVALUE that answers a reset or a query.
struct AnswerCase {
  TW_UINT16 cap;
  TW_UINT16 msg;
  TW_UINT16 item_type;
  TW_UINT32 item;
};

class CapabilityAnswer : public testing::TestWithParam<AnswerCase> {};

// An application reads the container a successful reset or query promises.
TEST_P(CapabilityAnswer, ResetAndQueryHandBackTheirValue) {
  const AnswerCase& c = GetParam();
  TwainApplication app;
  app.Reach(4);
  // No container goes in, unlike in CapabilityOther, so a handle found afterwards can only come
  // from the source.
  TW_CAPABILITY capability{c.cap, 0, nullptr};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, c.msg, &capability), TWRC_SUCCESS);
  ASSERT_NE(+capability.hContainer, nullptr);
  EXPECT_EQ(capability.ConType, TWON_ONEVALUE);
  const Container answer = Take(capability.hContainer);
  ASSERT_EQ(answer.bytes.size(), sizeof(TW_ONEVALUE));
  EXPECT_EQ(answer.At<TW_UINT16>(0), c.item_type);
  EXPECT_EQ(answer.At<TW_UINT32>(2), c.item);
}

// The bits add up as 1 + 2 + 4 + 8 + 16 = 31.
constexpr TW_UINT32 kGetSetReset = 0x1F;  // TWQC_GET | SET | GETDEFAULT | GETCURRENT | RESET

// A reset answers in the capability's own item type, whereas a query answers with TWTY_INT32
// whatever that type is, because its value is a set of flags. The 1 for ICAP_XRESOLUTION is the
// whole part of a TW_FIX32, the same as Fix32(1).
INSTANTIATE_TEST_SUITE_P(
    Lumo32, CapabilityAnswer,
    testing::Values(AnswerCase{ICAP_PIXELTYPE, MSG_RESET, TWTY_UINT16, TWPT_RGB},
                    AnswerCase{CAP_XFERCOUNT, MSG_RESET, TWTY_INT16, 1},
                    AnswerCase{ICAP_XRESOLUTION, MSG_RESET, TWTY_FIX32, 1},
                    AnswerCase{ICAP_XFERMECH, MSG_RESET, TWTY_UINT16, TWSX_NATIVE},
                    AnswerCase{CAP_DEVICEONLINE, MSG_QUERYSUPPORT, TWTY_INT32, kGetSetReset},
                    AnswerCase{ICAP_XFERMECH, MSG_QUERYSUPPORT, TWTY_INT32, kGetSetReset}));

// All four values go through one session, so an ignored MSG_SET would show up as the value before
// it. 77 is no TWAIN mechanism, yet it must be stored and reported like the others. TWSX_NATIVE
// comes last because it is also the default: set first, it would prove nothing.
TEST(Lumo32Capabilities, AnyTransferMechanismSetIsReportedBack) {
  TwainApplication app;
  app.Reach(4);
  for (TW_UINT32 mechanism : std::vector<TW_UINT32>{TWSX_MEMORY, TWSX_FILE, 77, TWSX_NATIVE}) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(TW_ONEVALUE));
    auto* value = static_cast<TW_ONEVALUE*>(GlobalLock(block));
    value->ItemType = TWTY_UINT16;
    value->Item = mechanism;
    GlobalUnlock(block);
    TW_CAPABILITY set{ICAP_XFERMECH, TWON_ONEVALUE, block};
    ASSERT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set), TWRC_SUCCESS);
    // Freed before the value is read back, so the answer has to come from what the source itself
    // has kept.
    GlobalFree(block);

    TW_CAPABILITY get{ICAP_XFERMECH, 0, nullptr};
    ASSERT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &get), TWRC_SUCCESS);
    EXPECT_EQ(Take(get.hContainer).At<TW_UINT32>(2), mechanism);
  }
}

// The condition code tells the failures apart: TWCC_BADVALUE when there is no block or no
// TW_CAPABILITY to look at, TWCC_BADCAP when the block exists but is too short.
TEST(Lumo32Capabilities, ContainersTheSourceCannotReadAreRefused) {
  TwainApplication app;
  app.Reach(4);
  // A handle that is no block, and a block too short for the TW_ONEVALUE it claims to be.
  int not_a_block = 0;
  // The address of a local variable is a readable pointer that GlobalAlloc never gave out, so a
  // mere null check would not catch it.
  TW_CAPABILITY foreign{ICAP_COMPRESSION, TWON_ONEVALUE, &not_a_block};
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &foreign), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BADVALUE);

  // Three bytes hold ItemType and the first byte of Item, where a TW_ONEVALUE needs 6. GHND zeroes
  // them, so the length is what has to give the block away.
  HGLOBAL short_block = GlobalAlloc(GHND, 3);
  TW_CAPABILITY truncated{ICAP_COMPRESSION, TWON_ONEVALUE, short_block};
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &truncated), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BADCAP);
  GlobalFree(short_block);

  // Here the TW_CAPABILITY itself is missing, so the source cannot even tell which capability is
  // meant.
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, nullptr), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BADVALUE);
}

}  // namespace
}  // namespace lumo::twain::test
