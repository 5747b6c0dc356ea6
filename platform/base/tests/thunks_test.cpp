// The thunk services between a 16-bit half and its registered 32-bit half. The 32-bit half
// here is a table of this test's own, registered for this layer's library.
#include "platform/base/thunks.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/base/last_error.h"
#include "platform/base/module_info.h"

namespace lumo::base {
namespace {

// Exercises the attach and detach protocol of ThunkConnect32 and ThunkConnect16 with a table of
// two functions. The fixture registers that table under one name with an already loaded module as
// its instance, so a 16-bit attach finds the entry and has no need to load the named DLL.
// Registrations and injected failures are process-wide, so a test that registers must record it in
// registered_ for the destructor to undo. The last tests cover the nesting count and the mappings
// that pass values through.
int32_t First() { return 1; }
int32_t Second() { return 2; }

const FARPROC kEntries[] = {reinterpret_cast<FARPROC>(&First), reinterpret_cast<FARPROC>(&Second)};
const ThunkData32 kTable{2, kEntries};
constexpr char kName[] = "TEST_ThunkData16";
constexpr char kModule16[] = "TEST16.DRV";
constexpr char kModule32[] = "NOSUCH32.DLL";  // never loaded: the table is registered already

class Thunks : public testing::Test {
 protected:
  // Both resets matter to the next test: a pending failure would refuse its Attach32, and a
  // leftover entry would make it fail with ERROR_ALREADY_EXISTS.
  ~Thunks() override {
    FailNextThunkConnects(0);
    if (registered_) Detach32();
  }

  // This layer's library stands for the module of the 32-bit half.
  static HINSTANCE Instance() {
    // A function's own address lies inside the library that defines it, so looking it up yields a
    // module that is loaded for certain.
    return LumoModuleFromAddress(reinterpret_cast<const void*>(&ThunkConnect32));
  }
  static BOOL Attach32(const ThunkData32* table = &kTable) {
    return ThunkConnect32(table, kName, kModule16, kModule32, Instance(), DLL_PROCESS_ATTACH);
  }
  static BOOL Detach32() {
    return ThunkConnect32(&kTable, kName, kModule16, kModule32, Instance(), DLL_PROCESS_DETACH);
  }
  static BOOL Connect16(ThunkData16& data, const char* module16 = kModule16,
                        const char* module32 = kModule32) {
    return ThunkConnect16(&data, kName, module16, module32, nullptr, DLL_PROCESS_ATTACH);
  }

  // Set by a test right after Attach32 succeeds and cleared after Detach32, so that an ASSERT
  // leaving the test early still gets the entry withdrawn.
  bool registered_ = false;
};

TEST_F(Thunks, SixteenBitHalfFindsTheRegisteredTableUntilItDetaches) {
  ASSERT_TRUE(Attach32());
  registered_ = true;
  // The record must start zeroed, because an attach refuses one whose module32 is already set.
  ThunkData16 data{};
  // Module names compare as the platform compares file names.
  ASSERT_TRUE(Connect16(data, "test16.drv", "NoSuch32.dll"));
  ASSERT_EQ(data.table, &kTable);
  EXPECT_NE(data.module32, nullptr) << "no reference held on the 32-bit half";
  // Entries are stored as plain FARPROCs and must be cast back to their real signature before the
  // call; index 1 is Second.
  EXPECT_EQ(reinterpret_cast<int32_t (*)()>(data.table->entries[1])(), 2);
  EXPECT_TRUE(ThunkConnect16(&data, kName, kModule16, kModule32, nullptr, DLL_PROCESS_DETACH));
  EXPECT_EQ(data.table, nullptr);
  EXPECT_EQ(data.module32, nullptr);

  ASSERT_TRUE(Detach32());
  registered_ = false;
  ThunkData16 later{};
  // With the entry gone, the connect falls back to loading NOSUCH32.DLL, which fails.
  EXPECT_FALSE(Connect16(later));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(later.table, nullptr);
}

TEST_F(Thunks, ANameIsRegisteredOnceAndOnlyItsOwnerWithdrawsIt) {
  ASSERT_TRUE(Attach32());
  registered_ = true;
  const FARPROC otherEntries[] = {reinterpret_cast<FARPROC>(&Second)};
  const ThunkData32 other{1, otherEntries};
  EXPECT_FALSE(Attach32(&other));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Withdrawing matches the name and the table pointer, so a different table cannot remove this
  // entry.
  EXPECT_FALSE(ThunkConnect32(&other, kName, kModule16, kModule32, Instance(), DLL_PROCESS_DETACH));
  ThunkData16 data{};
  ASSERT_TRUE(Connect16(data));
  EXPECT_EQ(data.table, &kTable);
  ThunkConnect16(&data, kName, kModule16, kModule32, nullptr, DLL_PROCESS_DETACH);
}

TEST_F(Thunks, OtherModuleNamesDoNotConnect) {
  ASSERT_TRUE(Attach32());
  registered_ = true;
  for (auto [module16, module32] :
       {std::pair{"OTHER.DRV", kModule32}, std::pair{kModule16, "OTHER.DLL"}}) {
    ThunkData16 data{};
    EXPECT_FALSE(Connect16(data, module16, module32));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The names are compared after a module reference was taken, so a mismatch has to release it
    // and leave the record empty.
    EXPECT_EQ(data.table, nullptr);
    EXPECT_EQ(data.module32, nullptr);
  }
}

TEST_F(Thunks, InjectedFailuresRefuseAttachesOnly) {
  FailNextThunkConnects(1);
  EXPECT_FALSE(Attach32());
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  ASSERT_TRUE(Attach32()) << "the fault outlived its count";
  registered_ = true;
  FailNextThunkConnects(1);
  // Detaching does not consume the pending failure; it stays at 1 until the destructor resets it.
  EXPECT_TRUE(Detach32());
  registered_ = false;
}

TEST_F(Thunks, MissingArgumentsAreRefused) {
  const ThunkData32 empty{0, nullptr};
  EXPECT_FALSE(Attach32(nullptr));
  EXPECT_FALSE(Attach32(&empty));
  EXPECT_FALSE(
      ThunkConnect32(&kTable, nullptr, kModule16, kModule32, Instance(), DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect32(&kTable, kName, kModule16, kModule32, nullptr, DLL_PROCESS_ATTACH));
  EXPECT_FALSE(ThunkConnect16(nullptr, kName, kModule16, kModule32, nullptr, DLL_PROCESS_ATTACH));
  ThunkData16 data{};
  EXPECT_FALSE(ThunkConnect16(&data, nullptr, kModule16, kModule32, nullptr, DLL_PROCESS_ATTACH));
}

TEST_F(Thunks, PrologsAndEpilogsCountTheNesting) {
  EXPECT_EQ(ThunkNesting(), 0);
  K32Thk1632Prolog();
  K32Thk1632Prolog();
  EXPECT_EQ(ThunkNesting(), 2);
  K32Thk1632Epilog();
  K32Thk1632Epilog();
  K32Thk1632Epilog();  // one too many does not go below zero
  EXPECT_EQ(ThunkNesting(), 0);
}

TEST_F(Thunks, PointersAndWindowHandlesCrossUnchanged) {
  int value = 0;
  SEGPTR addresses[] = {&value, nullptr};
  EXPECT_EQ(MapSLFix(addresses[0]), &value);
  EXPECT_EQ(MapSLFix(nullptr), nullptr);
  // Unmapping must leave the pointed-to data alone, so value is still 0 afterwards.
  UnMapSLFixArray(2, addresses);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(WOWHandle32(0x1234, WOW_TYPE_HWND)), 0x1234u);
}

}  // namespace
}  // namespace lumo::base
