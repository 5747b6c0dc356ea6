// `cmake --install` of the tree under test into a fresh prefix: the installed layout, the TWAIN
// source's folder where the manager on Linux looks, and an installed source that an outside
// program loads with nothing but its RUNPATH to find what it needs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"

namespace lumo::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kInstalledFiles[] = {
    "lib/lumo/LUMOCLR.DLL",
    "lib/lumo/LUMOPLUG.DLL",
    "lib/lumo/LUMOTHNK.DLL",
    "lib/lumo/LUMO95.DRV",
    "lib/lumo/lumodrv.sys",
    "lib/lumo/TWAIN_32.DLL",
    "lib/lumo/liblumo-base.so",
    "lib/lumo/liblumo-ui.so",
    "lib/lumo/LUMOPLUG/BUSXFER.DLL",
    "lib/lumo/twain_32/Lumo32.ds",
    "lib/lumo/twain_32/FRAMEVIEW.DLL",
    "lib/lumo/twain_32/AUDIOGAUGE.DLL",
    "lib/lumo/twain_32/lumo32dc.dll",
    "lib/lumo/twain_32/lumo32JP.dll",
    "lib/twain/lumo/Lumo32.ds",
    "lib/twain/lumo/FRAMEVIEW.DLL",
    "lib/twain/lumo/AUDIOGAUGE.DLL",
    "lib/twain/lumo/lumo32dc.dll",
    "lib/twain/lumo/lumo32JP.dll",
    "bin/lumocap",
    "bin/lumoreg",
    "bin/lumogallery",
    "share/lumo/cameras.txt",
    "lib/udev/rules.d/60-lumo-cameras.rules",
};

// What only the tests load.
constexpr const char* kTestFolders[] = {"lib/lumo/twain-tests", "lib/lumo/test_modules",
                                        "lib/lumo/vfw-tests", "lib/lumo/controller-tests"};

TEST(Install, LaysOutTheTreeAndATwainSourceThatLoadsByItsRunpath) {
  TempDir prefix;
  ChildProcess install;
  install.Start(
      {std::getenv("LUMO_CMAKE"), "--install", StageDir().string(), "--prefix", prefix.str()},
      true);
  ASSERT_EQ(install.Wait(120000), 0);
  for (const char* file : kInstalledFiles) {
    // Real files: the manager on Linux passes links by.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prefix.path() / file))) << file;
  }
  for (const char* folder : kTestFolders)
    EXPECT_FALSE(fs::exists(prefix.path() / folder)) << folder;

  ScopedEnv noPath("LD_LIBRARY_PATH", nullptr);
  ChildProcess probe;
  probe.Start({(StageDir() / "tests/twain_source_probe").string(),
               (prefix.path() / "lib/twain/lumo/Lumo32.ds").string()},
              true);
  EXPECT_EQ(probe.ReadLine(30000), "product Orvik Vistrel");
  int libraries = 0;
  for (std::string line = probe.ReadLine(30000); !line.empty(); line = probe.ReadLine(30000)) {
    ASSERT_EQ(line.rfind("library ", 0), 0u) << line;
    const fs::path library = fs::canonical(line.substr(8));
    EXPECT_EQ(library.parent_path(), fs::canonical(prefix.path() / "lib/lumo")) << line;
    ++libraries;
  }
  EXPECT_GE(libraries, 2);  // the base and window layers at least
  EXPECT_EQ(probe.Wait(30000), 0);
}

}  // namespace
}  // namespace lumo::test
