// Loading the bridge: its thunk table matches its export table, and a failed thunk connection
// fails the load and leaves the 16-bit side nothing to call.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "bridge/tests/thunk_client.h"
#include "platform/base/last_error.h"
#include "tests/support/scoped_env.h"

namespace lumo::bridge_test {
namespace {

// Checks that the bridge's thunk table and export table agree, and what is left when the thunk
// connection fails. The tests reach the library by three routes: through ThunkClient, by
// LoadLibraryA and by dlopen. Failures are injected with a counter that makes the next connections
// fail, so each refused attempt must be armed just before it is made.
std::string StagedBridge() { return (test::StageDir() / "lib/lumo/LUMOTHNK.DLL").string(); }

class ThunkLoad : public testing::Test {
 protected:
  // Clears a failure still pending when a test stops early, which would otherwise refuse a
  // connection in the next test.
  ~ThunkLoad() override { base::FailNextThunkConnects(0); }
};

TEST_F(ThunkLoad, TableAndExportsNameTheSameEntriesInTheSameOrder) {
  // The position is the contract: index 0 is ordinal 1 and index 20 is ordinal 21. Reordering one
  // table without the other makes callers by index reach the wrong function.
  const char* const kNames[] = {
      "_LUMOPLUG_MultiThreadControl@4",
      "_LUMOPLUG_GetHardwareInformation@8",
      "_LUMOPLUG_GetCCDInformation@8",
      "_LUMOPLUG_GetNumberOfVideoSize@0",
      "_LUMOPLUG_RegisterSaveVideoFormat@4",
      "_LUMOPLUG_RegisterSaveVideoSource@4",
      "_LUMOPLUG_SetCSVideoSource@4",
      "_LUMOPLUG_GetCSVideoSource@4",
      "_LUMOPLUG_SetCSVideoFormat@4",
      "_LUMOPLUG_GetCSVideoFormat@4",
      "_LUMOPLUG_VideoFormatDialog@4",
      "LUMOPLUG_VideoSourceDialog",
      "LUMOPLUG_ConfigDialog",
      "_LUMOPLUG_ConfigRemove@0",
      "_LUMOPLUG_GetDestFormat@4",
      "_LUMOPLUG_InitDestBIHeader@4",
      "_LUMOPLUG_CheckDestFormat@4",
      "_LUMOPLUG_ConfigInit@0",
      "_LUMOPLUG_ClosePlugIn@0",
      "_LUMOPLUG_OpenPlugIn@4",
      "_LUMOPLUG_CaptureFromDevice@4",
  };
  ThunkClient client;
  ASSERT_TRUE(client.Connect());
  // Fatal, because the loop below would otherwise read past a shorter table.
  ASSERT_EQ(client.table()->entryCount, std::size(kNames));
  HMODULE bridge = LoadLibraryA(StagedBridge().c_str());
  ASSERT_NE(bridge, nullptr);
  for (size_t index = 0; index < std::size(kNames); ++index) {
    SCOPED_TRACE(kNames[index]);
    const FARPROC entry = client.table()->entries[index];
    EXPECT_EQ(GetProcAddress(bridge, kNames[index]), entry);
    EXPECT_EQ(GetProcAddress(bridge, MAKEINTRESOURCEA(static_cast<WORD>(index + 1))), entry);
  }
  FreeLibrary(bridge);
}

TEST_F(ThunkLoad, ConnectionFailureLeavesNothingToCallAndALaterLoadWorks) {
  base::FailNextThunkConnects(1);
  ThunkClient refused;
  EXPECT_FALSE(refused.Connect());
  EXPECT_EQ(refused.table(), nullptr);

  // Loaded directly, the unconnected bridge fails its load.
  base::FailNextThunkConnects(1);
  // Cleared so that the code read below must come from this load.
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA(StagedBridge().c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);

  // Opened by a host with dlopen, which cannot be refused, it answers no entry.
  base::FailNextThunkConnects(1);
  // The library's static connection object finds no connection while dlopen runs it, yet the
  // handle is still returned; ThunkCall then answers 0 for each entry.
  void* inert = dlopen(StagedBridge().c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(inert, nullptr) << dlerror();
  auto setSource = reinterpret_cast<decltype(&LUMOPLUG_SetCSVideoSource)>(
      dlsym(inert, "LUMOPLUG_SetCSVideoSource"));
  ASSERT_NE(setSource, nullptr);
  CSVideoSource16 source{};
  EXPECT_EQ(setSource(&source), 0);
  // Must unload the library, since the failed state is fixed at load and a copy kept in memory
  // would go on refusing.
  dlclose(inert);

  ThunkClient client;
  ASSERT_TRUE(client.Connect()) << "the refused bridge stayed loaded";
  // The same call with the same record answered 0 on the unconnected bridge.
  EXPECT_EQ(LUMOTHNK_ENTRY(client, SetCSVideoSource)(&source), 1);
}

TEST_F(ThunkLoad, ConnectingUnderOtherModuleNamesFails) {
  ThunkData16 data{};
  // Only the 16-bit module name differs from a working connection.
  EXPECT_FALSE(ThunkConnect16(&data, bridge::kThunkDataName, "OTHER.DRV", bridge::kModule32,
                              nullptr, DLL_PROCESS_ATTACH));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(data.table, nullptr);
  EXPECT_EQ(data.module32, nullptr);
}

}  // namespace
}  // namespace lumo::bridge_test
