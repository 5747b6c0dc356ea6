// Lumo32 on a real X11 display (an Xvfb of the test's own) under a Linux TWAIN application that
// blocks waiting for its callback (lumo32_linux_host): the source's window shows the simulated
// camera's live video, takes a picture on a click of its button and transfers it on another,
// all while the application's thread pumps nothing. LUMO32_X11_PNG names where the screen shot
// of the window with its picture goes.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/xvfb_display.h"

namespace lumo::twain::test {
namespace {

struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

struct Point {
  int x = 0;
  int y = 0;
};

// The host's "ready" line: window, take, transfer, live and preview, each after its label.
struct Layout {
  Box window, live, preview;
  Point take, transfer;
};

bool ParseReady(const std::string& line, Layout* layout) {
  std::istringstream fields(line);
  std::string label;
  fields >> label;  // "ready"
  while (fields >> label) {
    if (label == "window" || label == "live" || label == "preview") {
      Box& box =
          label == "window" ? layout->window : (label == "live" ? layout->live : layout->preview);
      fields >> box.left >> box.top >> box.right >> box.bottom;
    } else if (label == "take" || label == "transfer") {
      Point& point = label == "take" ? layout->take : layout->transfer;
      fields >> point.x >> point.y;
    } else {
      return false;
    }
  }
  return !fields.bad() && layout->window.width() > 0 && layout->preview.width() > 0;
}

struct ImageDeleter {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ScreenImage = std::unique_ptr<XImage, ImageDeleter>;

// What the screen shows in a box; null when it cannot be read.
ScreenImage Screen(Display* x, const Box& box) {
  return ScreenImage(XGetImage(x, DefaultRootWindow(x), box.left, box.top,
                               static_cast<unsigned>(box.width()),
                               static_cast<unsigned>(box.height()), AllPlanes, ZPixmap));
}

// The box's pixels as 0xRRGGBB.
std::vector<uint32_t> Grab(Display* x, const Box& box) {
  const ScreenImage image = Screen(x, box);
  std::vector<uint32_t> pixels;
  if (image == nullptr) return pixels;
  for (int row = 0; row < box.height(); ++row) {
    for (int column = 0; column < box.width(); ++column)
      pixels.push_back(static_cast<uint32_t>(XGetPixel(image.get(), column, row)) & 0xFFFFFF);
  }
  return pixels;
}

size_t Colours(const std::vector<uint32_t>& pixels) {
  return std::set<uint32_t>(pixels.begin(), pixels.end()).size();
}

size_t Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
  size_t changed = 0;
  for (size_t i = 0; i < before.size() && i < after.size(); ++i) changed += before[i] != after[i];
  return changed;
}

// Looks at the screen until it shows what `shown` wants; false when it never does.
bool WaitForScreen(Display* x, const Box& box,
                   const std::function<bool(const std::vector<uint32_t>&)>& shown) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (shown(Grab(x, box))) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void Click(Display* x, Point at) {
  XTestFakeMotionEvent(x, -1, at.x, at.y, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
}

// A 24-bit screen keeps its pixels as cairo's RGB24 does.
bool SaveScreen(Display* x, const Box& box, const char* path) {
  const ScreenImage image = Screen(x, box);
  if (image == nullptr || image->bits_per_pixel != 32) return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(image->data), CAIRO_FORMAT_RGB24, box.width(), box.height(),
      image->bytes_per_line);
  const bool saved = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return saved;
}

TEST(Lumo32X11, WindowPaintsAndAnswersClicksWhileTheApplicationBlocks) {
  if (!lumo::test::XvfbDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  lumo::test::XvfbDisplay server;
  Display* x = server.connection();
  ASSERT_NE(x, nullptr) << "Xvfb did not start";
  lumo::test::ScopedEnv display("DISPLAY", server.name().c_str());
  lumo::test::ScopedEnv choice("LUMO_DISPLAY", "x11");
  lumo::test::ScopedEnv drivers("LUMO_CAPTURE_DRIVERS", "LUMO95.DRV");
  lumo::test::ScopedLumoHome home;
  lumo::test::TempDir temp;
  lumo::test::ScopedEnv tmpdir("TMPDIR", temp.str().c_str());

  const auto stage = lumo::test::StageDir();
  lumo::test::ChildProcess host;
  host.Start({(stage / "tests/lumo32_linux_host").string(),
              (stage / "lib/lumo/twain-tests/libtwaindsm.so").string()},
             true);
  const std::string ready = host.WaitFor("ready", 60000);
  Layout layout;
  ASSERT_TRUE(ParseReady(ready, &layout)) << "the source's window did not come up: " << ready;

  // The live video paints while the application waits for its callback: the camera's scene.
  EXPECT_TRUE(WaitForScreen(x, layout.live, [](const auto& p) { return Colours(p) >= 32; }));
  // A click on the shutter button shows the picture in the preview box.
  const std::vector<uint32_t> idle = Grab(x, layout.preview);
  Click(x, layout.take);
  EXPECT_TRUE(WaitForScreen(x, layout.preview, [&](const auto& p) {
    return Colours(p) >= 32 && Changed(idle, p) > p.size() / 2;
  }));
  if (const char* png = std::getenv("LUMO32_X11_PNG")) {
    EXPECT_TRUE(SaveScreen(x, layout.window, png)) << png;
  }

  // A click on Transfer reaches the application through its callback.
  Click(x, layout.transfer);
  const std::string transferred = host.WaitFor("transferred", 60000);
  ASSERT_FALSE(transferred.empty()) << "no picture reached the application";
  std::istringstream fields(transferred.substr(sizeof "transferred"));
  int width = 0, height = 0, bits = 0;
  fields >> width >> height >> bits;
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
  EXPECT_TRUE(bits == 8 || bits == 24) << bits;
  EXPECT_EQ(host.Wait(60000), 0);
}

}  // namespace
}  // namespace lumo::twain::test
