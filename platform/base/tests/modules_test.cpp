/*
 * Checks loading libraries, binding their exports and reading their resources, using a fixture
 * library that brings a dependency of its own. Tests load it from the stage folder, or from a
 * temporary copy where the file's path or a fresh load matters. The handle from LoadLibraryA feeds
 * the other calls, and Bind turns an export into a typed function pointer. Loaded modules are
 * counted for the whole process, so a reference left open by one test would keep the library
 * loaded for later ones.
 */
#include "platform/base/modules.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/base/resources.h"
#include "tests/support/scoped_env.h"

namespace fs = std::filesystem;
using lumo::test::StageDir;
using lumo::test::TempDir;

namespace {

fs::path FixtureFolder() { return StageDir() / "lib/lumo/test_modules"; }

// The test library and its dependency, copied where no other test has loaded them.
void CopyFixtures(const TempDir& folder) {
  for (const char* name : {"FIXTURE.DLL", "FIXTDEP.DLL"}) {
    fs::copy_file(FixtureFolder() / name, folder.path() / name);
  }
}

// Runs `body` in a child process: true when it ended in time and returned true. A deadlock
// shows as a child that never ends, so it is given `seconds` before the alarm ends it.
bool FinishesInChild(const std::function<bool()>& body, unsigned seconds) {
  const pid_t child = fork();
  if (child == 0) {
    // The default action of the alarm signal kills the child, so WIFEXITED is false for a hang and
    // the function returns false.
    alarm(seconds);
    // _exit ends the child without running the exit handlers and stream flushes it inherited from
    // the test program.
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  // A failed fork gives -1, which stops the chain before waitpid could wait for some other child.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

template <typename Function>
Function Bind(HMODULE module, LPCSTR name) {
  // A missing export comes back as a null function pointer, so callers compare with null before
  // they call it.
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
  // MAKEINTRESOURCEA carries a number in place of the name pointer. Ordinals 2 and 7 must give the
  // very addresses that the names gave.
  EXPECT_EQ(Bind<int32_t (*)(int32_t)>(module, MAKEINTRESOURCEA(2)), twice);
  EXPECT_EQ(Bind<int32_t (*)()>(module, MAKEINTRESOURCEA(7)), answer);
  // An export may be data as well as code; here the address is that of an integer.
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
  // The name reported is that of the file on disk, in its real spelling, not the path the caller
  // wrote.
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
  // A second load of the same file returns the same handle and adds a reference, so it takes two
  // calls of FreeLibrary to unload it.
  EXPECT_EQ(first, second);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_NE(GetProcAddress(second, "FixtureAnswer"), nullptr);  // one reference left
  EXPECT_TRUE(FreeLibrary(second));
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(second, "FixtureAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(FreeLibrary(second));
}

TEST(Modules, AHandleOfAnUnloadedLibraryFailsInsteadOfReachingIt) {
  TempDir folder;
  CopyFixtures(folder);
  const std::string path = (folder.path() / "FIXTURE.DLL").string();
  HMODULE module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  // Known only as a dependency: the dynamic linker loaded it, not LoadLibrary.
  HMODULE dependency = GetModuleHandleA("FIXTDEP.DLL");
  ASSERT_NE(dependency, nullptr);
  EXPECT_NE(GetProcAddress(dependency, "FixtureBase"), nullptr);

  ASSERT_TRUE(FreeLibrary(module));  // the dependency goes with it
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(dependency, "FixtureBase"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  char text[8];
  EXPECT_EQ(LoadStringA(dependency, 1, text, sizeof text), 0);
  EXPECT_EQ(GetModuleFileNameA(dependency, text, sizeof text), 0u);

  // Loaded again, both answer for what they are now.
  module = LoadLibraryA(path.c_str());
  ASSERT_NE(module, nullptr);
  // The handle is asked for again, because the old one belonged to the copy that was unloaded.
  dependency = GetModuleHandleA("FIXTDEP.DLL");
  ASSERT_NE(dependency, nullptr);
  char file[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(dependency, file, sizeof file), 0u);
  EXPECT_EQ(fs::path(file), fs::canonical(folder.path() / "FIXTDEP.DLL"));
  auto base = Bind<int32_t (*)()>(dependency, "FixtureBase");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base(), 40);
  EXPECT_NE(GetProcAddress(module, "FixtureAnswer"), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, ALibraryCallingBackWhileItLoadsDoesNotStallOtherThreads) {
  TempDir folder;
  CopyFixtures(folder);
  const std::string path = (folder.path() / "FIXTURE.DLL").string();
  // Loaded before the fork, so the child inherits it and needs no second load while the first is
  // running.
  HMODULE platform = LoadLibraryA("liblumo-base.so");
  ASSERT_NE(platform, nullptr);
  EXPECT_TRUE(FinishesInChild(
      [&] {
        int begun[2];
        if (pipe(begun) != 0) return false;
        // Set in the child only, so the environment of the test process does not change.
        setenv("FIXTURE_PAUSE_FD", std::to_string(begun[1]).c_str(), 1);
        HMODULE loaded = nullptr;
        std::thread loader([&] { loaded = LoadLibraryA(path.c_str()); });
        // While the library's set-up lingers, bind from a library without a table.
        char byte;
        // The read returns once a byte arrives through the pipe, which places the lookup in the
        // middle of the load. If the lookup had to wait for a load that cannot finish, the alarm
        // would end the child after 10 seconds.
        const bool bound =
            read(begun[0], &byte, 1) == 1 && GetProcAddress(platform, "LoadLibraryA") != nullptr;
        // The loader thread writes `loaded`, so it may be read only after this join.
        loader.join();
        return bound && loaded != nullptr && GetProcAddress(loaded, "FixtureAnswer") != nullptr;
      },
      10));
  FreeLibrary(platform);
}

TEST(Modules, AFileNameCutShortReturnsTheBufferSize) {
  HMODULE module = LoadLibraryA((FixtureFolder() / "FIXTURE.DLL").c_str());
  ASSERT_NE(module, nullptr);
  char full[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, full, sizeof full);
  ASSERT_GT(length, 4u);
  ASSERT_LT(length, sizeof full);

  // The length leaves out the terminator, so length + 1 is the smallest buffer that takes the
  // whole name.
  std::vector<char> exact(length + 1);
  EXPECT_EQ(GetModuleFileNameA(module, exact.data(), length + 1), length);
  EXPECT_STREQ(exact.data(), full);
  // Callers take a result equal to their buffer's size as cut short.
  for (DWORD size : {length, DWORD{5}}) {
    std::vector<char> shorter(size);
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(module, shorter.data(), size), size);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(shorter.data()), std::string(full, size - 1));
  }
  FreeLibrary(module);
}

TEST(Modules, ReportsFilesThatAreMissingOrNotLibraries) {
  TempDir folder;
  std::ofstream(folder.path() / "NOTES.DLL") << "not a library";
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA((folder.path() / "NOTES.DLL").c_str()), nullptr);
  // A file that is there but cannot be loaded gives another error than a file that is absent.
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(LoadLibraryA((folder.path() / "ABSENT.DLL").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("NO_SUCH_LIBRARY.DLL"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
  // The address of a local is no module, and FreeLibrary must refuse it.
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
  // The current folder belongs to the whole process. It is put back before the ASSERT, which could
  // leave the test early, and before the temporary folder goes away.
  fs::current_path(previous);
  ASSERT_NE(module, nullptr) << GetLastError();
  auto query = Bind<int32_t (*)(const char*)>(module, MAKEINTRESOURCEA(1));
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query("Lumo"), 1);
  FreeLibrary(module);

  HMODULE platform = LoadLibraryA("liblumo-base.so");  // a library without a table
  ASSERT_NE(platform, nullptr);
  EXPECT_NE(GetProcAddress(platform, "LoadLibraryA"), nullptr);
  // Ordinals exist only in an export table. A library without one is still searched by symbol
  // name, but a number finds nothing.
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
  // Comparing 7 bytes covers the 6 of the text and its terminator, and shows that the bytes arrive
  // unconverted.
  EXPECT_EQ(std::memcmp(text, "\x83\x4A\x83\x81\x83\x89", 7), 0);
  // The size counts the terminator, so a buffer of 3 holds two characters.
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
  // "#7" is the text form of the integer name 7 and finds the same kind of entry as the line
  // above.
  EXPECT_NE(FindResourceA(module, "#7", MAKEINTRESOURCEA(RT_RCDATA)), nullptr);
  EXPECT_EQ(FindResourceA(module, "OTHER", "WAVE"), nullptr);
  FreeLibrary(module);
}

}  // namespace
