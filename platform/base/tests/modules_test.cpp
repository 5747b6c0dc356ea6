#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/modules.h"
#include "platform/base/resources.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using lumo::test::StageDir;
using lumo::test::TempDir;

namespace {

fs::path FixtureFolder() { return StageDir() / "lib/lumo/test_modules"; }

template <typename Function>
Function Bind(HMODULE module, LPCSTR name) {
  return reinterpret_cast<Function>(GetProcAddress(module, name));
}

TEST(Modules, BindsExportsByGivenNameAndByOrdinal) {
  HMODULE module = LoadLibraryA((FixtureFolder() / "FIXTURE.DLL").c_str());
  ASSERT_NE(module, nullptr) << GetLastError();

  auto answer = Bind<int32_t (*)()>(module, "FixtureAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);  // its dependency loaded with it

  auto twice = Bind<int32_t (*)(int32_t)>(module, "_FixtureTwice@4");
  ASSERT_NE(twice, nullptr);
  EXPECT_EQ(twice(21), 42);
  EXPECT_EQ(Bind<int32_t (*)(int32_t)>(module, MAKEINTRESOURCEA(2)), twice);
  EXPECT_EQ(Bind<int32_t (*)()>(module, MAKEINTRESOURCEA(7)), answer);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(GetProcAddress(module, "fixtureCounter")), 5);

  // The table answers with the given names only: neither the C name of a decorated export nor
  // a dependency's export, nor an ordinal that is not there.
  for (LPCSTR missing : {"FixtureTwice", "FixtureBase", "fixtureanswer"}) {
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, missing), nullptr) << missing;
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  }
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(99)), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, FindsADependencyNextToTheFileWhereverItIs) {
  TempDir folder;
  fs::copy_file(FixtureFolder() / "FIXTURE.DLL", folder.path() / "FIXTURE.DLL");
  fs::copy_file(FixtureFolder() / "FIXTDEP.DLL", folder.path() / "FIXTDEP.DLL");
  // Written in the platform's manner: backslashes and another case.
  std::string path = folder.str() + "\\fixture.dll";
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << GetLastError();
  char file[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(module, file, sizeof file), 0u);
  EXPECT_EQ(fs::path(file), fs::canonical(folder.path() / "FIXTURE.DLL"));
  auto answer = Bind<int32_t (*)()>(module, "FixtureAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  FreeLibrary(module);
}

TEST(Modules, CountsReferencesAndUnloadsWithTheLast) {
  const std::string path = (FixtureFolder() / "FIXTURE.DLL").string();
  HMODULE first = LoadLibraryA(path.c_str());
  HMODULE second = LoadLibraryA(path.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetProcAddress(second, "FixtureAnswer"), nullptr);  // one reference left
  EXPECT_TRUE(FreeLibrary(second));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(second, "FixtureAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(second));
}

TEST(Modules, ReportsFilesThatAreMissingOrNotLibraries) {
  TempDir folder;
  std::ofstream(folder.path() / "NOTES.DLL") << "not a library";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA((folder.path() / "NOTES.DLL").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(LoadLibraryA((folder.path() / "ABSENT.DLL").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("NO_SUCH_LIBRARY.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  EXPECT_FALSE(FreeLibrary(reinterpret_cast<HMODULE>(&folder)));
}

TEST(Modules, SearchesANameWithoutFolderInTheCurrentAndPlatformFolders) {
  EXPECT_EQ(fs::canonical(lumo::base::PlatformLibraryFolder()),
            fs::canonical(StageDir() / "lib/lumo"));
  TempDir folder;
  fs::copy_file(StageDir() / "lib/lumo/twain_32/lumo32dc.dll", folder.path() / "lumo32dc.dll");
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());
  HMODULE module = LoadLibraryA("LUMO32DC.DLL");
  fs::current_path(previous);
  ASSERT_NE(module, nullptr) << GetLastError();
  auto query = Bind<int32_t (*)(const char*)>(module, MAKEINTRESOURCEA(1));
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query("Lumo"), 1);
  FreeLibrary(module);

  HMODULE platform = LoadLibraryA("liblumo-base.so");  // a library without a table
  ASSERT_NE(platform, nullptr);
  EXPECT_NE(GetProcAddress(platform, "LoadLibraryA"), nullptr);
  EXPECT_EQ(GetProcAddress(platform, MAKEINTRESOURCEA(1)), nullptr);
  FreeLibrary(platform);
}

TEST(Resources, ComeFromTheModuleThroughItsOwnHandle) {
  HMODULE module = LoadLibraryA((FixtureFolder() / "FIXTURE.DLL").c_str());
  ASSERT_NE(module, nullptr);
  auto self = Bind<HMODULE (*)()>(module, "FixtureSelf");
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), module);

  char text[16];
  EXPECT_EQ(LoadStringA(module, 105, text, sizeof text), 4);
  EXPECT_STREQ(text, "0.45");
  EXPECT_EQ(LoadStringA(module, 200, text, sizeof text), 6);
  EXPECT_EQ(std::memcmp(text, "\x83\x4A\x83\x81\x83\x89", 7), 0);
  EXPECT_EQ(LoadStringA(module, 1, text, 3), 2);  // cut to fit, terminated
  EXPECT_STREQ(text, "fi");
  EXPECT_EQ(LoadStringA(module, 2, text, sizeof text), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(LoadStringA(nullptr, 1, text, sizeof text), 0);

  HRSRC wave = FindResourceA(module, "shutter", "wave");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(SizeofResource(module, wave), 8u);
  EXPECT_EQ(std::memcmp(LockResource(LoadResource(module, wave)), "RIFF", 4), 0);
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(RT_RCDATA)), nullptr);
  EXPECT_NE(FindResourceA(module, "#7", MAKEINTRESOURCEA(RT_RCDATA)), nullptr);
  EXPECT_EQ(FindResourceA(module, "OTHER", "WAVE"), nullptr);
  FreeLibrary(module);
}

}  // namespace
