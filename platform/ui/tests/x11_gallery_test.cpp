// The gallery on a real X11 display (Xvfb), driven by synthetic X input.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/xvfb_display.h"

namespace lumo::ui::test {
namespace {

TEST(X11Gallery, ClicksAndDragsArriveAsNotifications) {
  if (!lumo::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  lumo::test::XvfbDisplay server;
  Display* x = server.connection();
  ASSERT_NE(x, nullptr) << "Xvfb did not start";
  lumo::test::ScopedEnv displayEnv("DISPLAY", server.name().c_str());
  lumo::test::ScopedEnv choice("LUMO_DISPLAY", "x11");
  lumo::test::ChildProcess gallery;
  gallery.Start({(lumo::test::StageDir() / "bin" / "lumogallery").string(), "--report"}, true);
  std::string ready = gallery.WaitFor("ready", 10000);
  ASSERT_FALSE(ready.empty()) << "the gallery did not come up";
  std::istringstream fields(ready.substr(6));
  int takeX, takeY, thumbX, thumbY;
  fields >> takeX >> takeY >> thumbX >> thumbY;

  XTestFakeMotionEvent(x, -1, takeX, takeY, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  EXPECT_EQ(gallery.WaitFor("command 1000", 5000), "command 1000 0");

  XTestFakeMotionEvent(x, -1, thumbX, thumbY, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  for (int dx = 4; dx <= 40; dx += 4) XTestFakeMotionEvent(x, -1, thumbX + dx, thumbY, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  std::string track = gallery.WaitFor("scroll 1011 5 ", 5000);  // thumb tracking
  EXPECT_FALSE(track.empty());
  std::string position = gallery.WaitFor("scroll 1011 4 ", 5000);  // thumb released
  ASSERT_FALSE(position.empty());
  EXPECT_GT(std::stoi(position.substr(14)), 128);
  EXPECT_EQ(gallery.WaitFor("scroll 1011 8", 5000).substr(0, 13), "scroll 1011 8");
  gallery.Stop();
}

}  // namespace
}  // namespace lumo::ui::test
