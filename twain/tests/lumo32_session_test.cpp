// The source manager and the data source's states: listing and opening, the application's
// events and notifications, and which triplets each state accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/memory.h"
#include "platform/ui/dialog.h"
#include "tests/support/scoped_env.h"
#include "tests/support/staged_library.h"
#include "twain/tests/twain_application.h"

namespace lumo::twain::test {
namespace {

// Walks the manager's list from its first entry and expects it to end right after, so exactly one
// source may be listed. The same identity then has to come back through the default, the user's
// selection and the opened source itself.
TEST(Lumo32Session, ManagerListsLumo32WithItsIdentity) {
  TwainApplication app;
  TW_IDENTITY listed{};
  ASSERT_EQ(app.client().Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &listed), TWRC_SUCCESS);
  EXPECT_STREQ(listed.ProductName, kLumo32Name);
  EXPECT_STREQ(listed.ProductFamily, "Vistrel");
  EXPECT_STREQ(listed.Version.Info, "Ver.1.10(Ver.1.10.18)  Feb, 1998.");
  EXPECT_NE(listed.Manufacturer[0], '\0');
  // The unary plus hands gtest a promoted copy. Its macros take their arguments by reference,
  // which does not go well with the fields of TWAIN's tightly packed structures.
  EXPECT_EQ(+listed.Version.MajorNum, 1);
  EXPECT_EQ(+listed.Version.MinorNum, 1);
  EXPECT_EQ(+listed.Version.Language, TWLG_USA);
  EXPECT_EQ(+listed.Version.Country, TWCY_USA);
  EXPECT_EQ(+listed.ProtocolMajor, 1);
  EXPECT_EQ(+listed.ProtocolMinor, 6);
  EXPECT_EQ(+listed.SupportedGroups, DG_CONTROL | DG_IMAGE);
  TW_IDENTITY next{};
  EXPECT_EQ(app.client().Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &next), TWRC_ENDOFLIST);

  for (TW_UINT16 msg : {MSG_GETDEFAULT, MSG_USERSELECT}) {
    TW_IDENTITY chosen{};
    ASSERT_EQ(app.client().Manager(DG_CONTROL, DAT_IDENTITY, msg, &chosen), TWRC_SUCCESS);
    EXPECT_STREQ(chosen.ProductName, kLumo32Name);
  }

  // Opened, the source reports the identity the manager completed.
  ASSERT_EQ(app.client().OpenSource(""), TWRC_SUCCESS);
  EXPECT_NE(+app.client().source().Id, 0u);
  TW_IDENTITY reported{};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &reported), TWRC_SUCCESS);
  EXPECT_EQ(+reported.Id, +app.client().source().Id);
  EXPECT_EQ(app.client().CloseSource(), TWRC_SUCCESS);
}

// Each refusal is read as a pair: the return code first, then the manager's condition before
// another call can replace it. The second client is a separate application on the same window, and
// the first one's open source takes up the only connection.
TEST(Lumo32Session, ManagerRefusalsCarryTheirConditions) {
  TwainApplication app;
  EXPECT_EQ(app.client().OpenSource("No Such Source"), TWRC_FAILURE);
  EXPECT_EQ(app.client().ManagerCondition(), TWCC_NODS);

  app.Reach(4);
  TwainClient second(app.window());
  ASSERT_EQ(second.OpenManager(), TWRC_SUCCESS);
  EXPECT_EQ(second.OpenSource(kLumo32Name), TWRC_FAILURE);
  EXPECT_EQ(second.ManagerCondition(), TWCC_MAXCONNECTIONS);
  // A source another application opened is no destination for this one.
  second.source() = app.client().source();
  TW_STATUS status{};
  // The copied identity carries an Id that is in use, yet the manager itself turns the call away,
  // because that Id belongs to the other client's connection. This is why the condition is asked
  // of the manager and not of the source.
  EXPECT_EQ(second.Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(second.ManagerCondition(), TWCC_BADDEST);
  EXPECT_EQ(second.CloseManager(), TWRC_SUCCESS);

  EXPECT_EQ(app.client().CloseManager(), TWRC_FAILURE);
  EXPECT_EQ(app.client().ManagerCondition(), TWCC_SEQERROR);
}

TEST(Lumo32Session, ManagerNeedsTheApplicationsWindow) {
  TwainClient client(nullptr);
  EXPECT_EQ(client.OpenManager(), TWRC_FAILURE);
  EXPECT_EQ(client.ManagerCondition(), TWCC_BADVALUE);
  EXPECT_EQ(client.OpenSource(kLumo32Name), TWRC_FAILURE);
}

TEST(Lumo32Session, EventsGoToTheSourceWindowOnlyOnceItExists) {
  TwainApplication app;
  app.Reach(4);
  MSG message{app.window(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  TW_EVENT event{&message, 0x55};
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);

  app.Enable(true);
  ASSERT_NE(app.SourceWindow(), nullptr);
  message.hwnd = app.SourceWindow();
  // Set back to a value other than MSG_NULL, so the check below proves that the source wrote the
  // field.
  event.TWMessage = 0x55;
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
  EXPECT_EQ(+event.TWMessage, MSG_NULL);
  // PROCESSEVENT answers alike whatever group and argument type it comes with.
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_NULL, MSG_PROCESSEVENT, &event), TWRC_DSEVENT);
}

TEST(Lumo32Session, UserInterfaceIsShownOnlyWhenAskedAndHiddenOnDisable) {
  TwainApplication app;
  app.Reach(4);
  HWND before = GetForegroundWindow();
  app.Enable(false);
  EXPECT_EQ(GetForegroundWindow(), before);
  TW_USERINTERFACE ui{1, 0, nullptr};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);

  // The window of the first enable serves the second.
  app.Enable(true);
  // The handle is kept across the disable and the close, so the checks follow one window: shown
  // while enabled, hidden but alive after the disable, destroyed with the source.
  HWND window = app.SourceWindow();
  ASSERT_TRUE(IsWindow(window));
  EXPECT_TRUE(IsWindowVisible(window));
  char title[32] = {};
  GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Orvik Vistrel");
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(IsWindow(window));
  app.CloseSource();
  EXPECT_FALSE(IsWindow(window));
}

TEST(Lumo32Session, StatusReportsAFailureOnceThenSuccess) {
  TwainApplication app;
  app.Reach(4);
  TW_IMAGEINFO info{};
  EXPECT_EQ(app.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_SEQERROR);
  // Reading the condition also clears it, so a second read finds success. A caller that wants the
  // cause must keep the first answer.
  EXPECT_EQ(app.Condition(), TWCC_SUCCESS);
  // Unknown groups and argument types.
  EXPECT_EQ(app.Call(DG_AUDIO, DAT_NULL, MSG_GET, &info), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_BADPROTOCOL);
  for (TW_UINT16 dat :
       {DAT_GRAYRESPONSE, DAT_RGBRESPONSE, DAT_CIECOLOR, DAT_JPEGCOMPRESSION, TW_UINT16{0x1FF}}) {
    EXPECT_EQ(app.Call(DG_IMAGE, dat, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(app.Condition(), TWCC_BADPROTOCOL) << dat;
  }
}

// The source only asks. The application does not act on the first request here, so the window is
// still there for the second one, and each way out has to produce exactly one MSG_CLOSEDSREQ.
TEST(Lumo32Session, QuitAsksTheApplicationToCloseTheSource) {
  TwainApplication app;
  app.Reach(5);
  SendMessageA(app.SourceWindow(), WM_COMMAND, 1005, 0);
  EXPECT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
  SendMessageA(app.SourceWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(app.ProcessEvents(), std::vector<TW_UINT16>{MSG_CLOSEDSREQ});
}

// Disabling takes the source back to state 4, where a picture must not start a transfer. ENDXFER
// shows this from outside: it is accepted only in state 6, so its sequence error proves that the
// source did not get there.
TEST(Lumo32Session, ADisabledSourceAnnouncesNoTransfer) {
  TwainApplication app;
  app.Reach(5);
  TW_USERINTERFACE ui{1, 0, nullptr};
  ASSERT_EQ(app.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
  EXPECT_FALSE(app.DeliverPicture(8, 8, 24));
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(app.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_FAILURE);
  EXPECT_EQ(app.Condition(), TWCC_SEQERROR);
}

// Which states accept a triplet. Each case starts from a freshly opened source brought to the
// state; transfers need the picture that only state 6 has.
struct SequenceCase {
  // Becomes part of the gtest name after spaces turn into underscores, so it must be unique and
  // hold only letters, digits and spaces.
  const char* name;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  // Holds a subset of 4, 5 and 6. A state left out has to answer with a sequence error, not merely
  // with some failure.
  std::vector<int> accepted;
};

class SequenceTest : public testing::TestWithParam<SequenceCase> {};

// Tries one triplet in three states and compares each answer with the accepted list. With {6}, for
// example, states 4 and 5 have to fail with TWCC_SEQERROR and state 6 must not fail. The
// application is built anew per state, since an accepted call may change the state or close the
// source.
TEST_P(SequenceTest, RefusesOutOfSequenceCallsAndAcceptsTheRest) {
  const SequenceCase& c = GetParam();
  lumo::test::TempDir temp;
  lumo::test::ScopedEnv tmpdir("TMPDIR", temp.str().c_str());
  std::vector<uint8_t> buffer(65536);
  for (int state : {4, 5, 6}) {
    SCOPED_TRACE(testing::Message() << c.name << " in state " << state);
    TwainApplication app;
    app.Reach(state);
    // One zeroed block serves as the argument of every triplet. The largest structure is the
    // palette, 4 bytes and 256 entries of 4, together 1028, and the alignment suits the structures
    // laid over the block.
    alignas(8) uint8_t data[1100] = {};
    if (c.dat == DAT_SETUPFILEXFER) {
      const std::string file = temp.str() + "/picture.bmp";
      // The terminator is not copied; the zeroed block supplies it.
      std::memcpy(data, file.c_str(), file.size());
    }
    if (c.dat == DAT_IMAGEMEMXFER) {
      auto* xfer = reinterpret_cast<TW_IMAGEMEMXFER*>(data);
      xfer->Memory = {0, 65536, buffer.data()};
    }
    if (c.dat == DAT_IMAGEFILEXFER) {
      TW_SETUPFILEXFER setup{};
      if (state == 6) {
        // Done for its side effect: the GET puts the default name in place, without which a file
        // transfer fails even in state 6.
        ASSERT_EQ(app.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &setup), TWRC_SUCCESS);
      }
    }
    const TW_UINT16 result = app.Call(c.dg, c.dat, c.msg, data);
    // Read after every call, failed or not, and before anything else reaches the source, since a
    // later failure would replace it.
    const TW_UINT16 condition = app.Condition();
    const bool accepted =
        std::find(c.accepted.begin(), c.accepted.end(), state) != c.accepted.end();
    if (accepted) {
      // Only failure is ruled out, because accepted calls differ in their answer: a native
      // transfer returns TWRC_XFERDONE, others TWRC_SUCCESS.
      EXPECT_NE(result, TWRC_FAILURE) << condition;
    } else {
      EXPECT_EQ(result, TWRC_FAILURE);
      EXPECT_EQ(condition, TWCC_SEQERROR);
    }
    // The source is already closed, so the helper must not close it again when it is torn down.
    if (c.msg == MSG_CLOSEDS && result == TWRC_SUCCESS) app.ForgetSource();
    // A finished native transfer passes the block to the application, which has to free it. The
    // handle lies at the start of the argument.
    if (c.dat == DAT_IMAGENATIVEXFER && result == TWRC_XFERDONE)
      GlobalFree(*reinterpret_cast<TW_HANDLE*>(data));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lumo32, SequenceTest,
    testing::Values(
        SequenceCase{"identity get", DG_CONTROL, DAT_IDENTITY, MSG_GET, {4, 5, 6}},
        SequenceCase{"closeds", DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, {4, 5, 6}},
        SequenceCase{"enableds", DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, {4}},
        SequenceCase{"disableds", DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, {5, 6}},
        SequenceCase{"status", DG_CONTROL, DAT_STATUS, MSG_GET, {4, 5, 6}},
        SequenceCase{"pending get", DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, {4, 5, 6}},
        SequenceCase{"endxfer", DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, {6}},
        SequenceCase{"pending reset", DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, {4, 5, 6}},
        SequenceCase{"setupmem", DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, {4, 5, 6}},
        SequenceCase{"setupfile get", DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, {4, 5, 6}},
        SequenceCase{"setupfile set", DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, {4, 5, 6}},
        SequenceCase{"xfergroup get", DG_CONTROL, DAT_XFERGROUP, MSG_GET, {4, 5, 6}},
        SequenceCase{"xfergroup set", DG_CONTROL, DAT_XFERGROUP, MSG_SET, {4, 5, 6}},
        SequenceCase{"imageinfo", DG_IMAGE, DAT_IMAGEINFO, MSG_GET, {6}},
        SequenceCase{"imagelayout", DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, {4, 5, 6}},
        SequenceCase{"imagelayout set", DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, {4, 5, 6}},
        SequenceCase{"native", DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, {6}},
        // No state test of their own, but nothing to read before the first picture.
        SequenceCase{"file", DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, {6}},
        SequenceCase{"memory", DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, {6}},
        SequenceCase{"palette get", DG_IMAGE, DAT_PALETTE8, MSG_GET, {6}},
        SequenceCase{"palette set", DG_IMAGE, DAT_PALETTE8, MSG_SET, {4, 5, 6}}),
    [](const testing::TestParamInfo<SequenceCase>& info) {
      // gtest allows only letters, digits and underscores in a test name, so "identity get"
      // becomes identity_get.
      std::string name = info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

// State 3 only exists before the manager opens the source, so the source's entry is called as the
// manager would call it.
TEST(Lumo32Loaded, ClosedSourceAcceptsOnlyStatelessTriplets) {
  lumo::test::StagedLibrary library("twain_32/Lumo32.ds");
  DSENTRYPROC entry = nullptr;
  library.Bind("DS_Entry", entry);
  ASSERT_NE(entry, nullptr);
  TW_IDENTITY application{};
  application.Id = 41;
  // Reads, and thereby clears, the condition of the last call. The structure starts zeroed, which
  // is TWCC_SUCCESS, so a status that was not filled in cannot pass for a sequence error.
  const auto condition = [&] {
    TW_STATUS status{};
    entry(&application, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
  };
  alignas(8) uint8_t data[1100] = {};
  struct Refused {
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
  };
  for (const Refused& r :
       {Refused{DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS},
        Refused{DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS},
        Refused{DG_CONTROL, DAT_PENDINGXFERS, MSG_GET},
        Refused{DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET}, Refused{DG_CONTROL, DAT_XFERGROUP, MSG_GET},
        Refused{DG_IMAGE, DAT_PALETTE8, MSG_SET}}) {
    EXPECT_EQ(entry(&application, r.dg, r.dat, r.msg, data), TWRC_FAILURE) << r.dat;
    EXPECT_EQ(condition(), TWCC_SEQERROR) << r.dat;
  }
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, data), TWRC_SUCCESS);
  EXPECT_EQ(entry(&application, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, data), TWRC_SUCCESS);
  TW_EVENT event{nullptr, 0};
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);

  // Opened by one application, the source ignores every other one.
  TW_IDENTITY source{};
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source), TWRC_SUCCESS);
  // The manager would number the source before opening it; here the test does, and 42 has to come
  // back from the identity later.
  source.Id = 42;
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_FAILURE);
  EXPECT_EQ(condition(), TWCC_SEQERROR);
  TW_IDENTITY intruder{};
  intruder.Id = 43;
  TW_IDENTITY seen{};
  // Neither call may succeed, and the close must leave the owner's session as it was. The owner's
  // next GET, still with Id 42, proves that.
  EXPECT_EQ(entry(&intruder, DG_CONTROL, DAT_IDENTITY, MSG_GET, &seen), TWRC_FAILURE);
  EXPECT_EQ(entry(&intruder, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &seen), TWRC_FAILURE);
  ASSERT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_GET, &seen), TWRC_SUCCESS);
  EXPECT_EQ(+seen.Id, 42u);
  EXPECT_EQ(entry(&application, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &seen), TWRC_SUCCESS);
  // Once the owner has closed it, the source has no application to insist on and answers the
  // former intruder.
  EXPECT_EQ(entry(&intruder, DG_CONTROL, DAT_IDENTITY, MSG_GET, &seen), TWRC_SUCCESS);
}

}  // namespace
}  // namespace lumo::twain::test
