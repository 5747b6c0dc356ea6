// The gallery on a real X11 display (Xvfb), driven by synthetic X input.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>

#include "tests/support/scoped_env.h"

namespace lumo::ui::test {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

// A child process whose standard output can be read line by line. The destructor stops it, so a
// test that leaves early through a failed ASSERT does not leave it running.
class Child {
 public:
  Child() = default;
  ~Child() { Stop(); }
  void Start(const std::vector<std::string>& argv, bool capture) {
    int fds[2] = {-1, -1};
    if (capture && pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      if (capture) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
      }
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      // Reached when execv fails. _exit skips the exit handlers and stdio buffers copied from the
      // test process.
      _exit(127);
    }
    if (capture) {
      // The parent must drop its write end, or read would not report end of file after the child
      // exits.
      close(fds[1]);
      out_ = fds[0];
    }
  }
  // May be called twice, as the destructor does after an explicit Stop. The test for a positive
  // pid matters: kill with -1 would signal far more than this child.
  void Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
  }
  // The next line of output, or "" when none comes within the time.
  std::string ReadLine(int milliseconds) {
    // A fixed deadline, so output trickling in without a newline cannot extend the wait.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (true) {
      size_t newline = buffer_.find('\n');
      // Buffered lines are served before the clock is checked, because one read may have brought
      // several.
      if (newline != std::string::npos) {
        std::string line = buffer_.substr(0, newline);
        buffer_.erase(0, newline + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0 || out_ < 0) return "";
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[256];
      ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Reads lines until one starts with `prefix`; "" when none does within the time.
  std::string WaitFor(const std::string& prefix, int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Lines that do not match are discarded, so callers must wait for reports in the order they
    // are sent.
    while (std::chrono::steady_clock::now() < end) {
      std::string line = ReadLine(200);
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return "";
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

TEST(X11Gallery, ClicksAndDragsArriveAsNotifications) {
  if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
  // The server takes a display no other server has, and names it once it takes connections.
  Child server;
  server.Start({kXvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, true);
  const std::string number = server.ReadLine(10000);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;
  Display* x = XOpenDisplay(display.c_str());
  ASSERT_NE(x, nullptr) << "Xvfb did not take the connection";
  // Both variables must be set before the gallery starts, because fork hands it a copy of the
  // environment.
  lumo::test::ScopedEnv displayEnv("DISPLAY", display.c_str());
  lumo::test::ScopedEnv choice("LUMO_DISPLAY", "x11");
  Child gallery;
  gallery.Start({(lumo::test::StageDir() / "bin" / "lumogallery").string(), "--report"}, true);
  std::string ready = gallery.WaitFor("ready", 10000);
  ASSERT_FALSE(ready.empty()) << "the gallery did not come up";
  // Skips the 6 characters of "ready " and reads the four coordinates that follow.
  std::istringstream fields(ready.substr(6));
  int takeX, takeY, thumbX, thumbY;
  fields >> takeX >> takeY >> thumbX >> thumbY;

  XTestFakeMotionEvent(x, -1, takeX, takeY, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  // Xlib queues requests on the client side; without the flush the wait below could time out on
  // unsent input.
  XFlush(x);
  EXPECT_EQ(gallery.WaitFor("command 1000", 5000), "command 1000 0");

  XTestFakeMotionEvent(x, -1, thumbX, thumbY, 0);
  XTestFakeButtonEvent(x, 1, True, 0);
  // Ten moves of 4 pixels, ending 40 pixels right of the start.
  for (int dx = 4; dx <= 40; dx += 4) XTestFakeMotionEvent(x, -1, thumbX + dx, thumbY, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  std::string track = gallery.WaitFor("scroll 1011 5 ", 5000);  // thumb tracking
  EXPECT_FALSE(track.empty());
  std::string position = gallery.WaitFor("scroll 1011 4 ", 5000);  // thumb released
  ASSERT_FALSE(position.empty());
  // The prefix "scroll 1011 4 " is 14 characters long, so "scroll 1011 4 160" yields 160.
  EXPECT_GT(std::stoi(position.substr(14)), 128);
  EXPECT_EQ(gallery.WaitFor("scroll 1011 8", 5000).substr(0, 13), "scroll 1011 8");
  gallery.Stop();
  // Disconnects while the server still runs, as it is stopped when `server` goes out of scope.
  XCloseDisplay(x);
}

}  // namespace
}  // namespace lumo::ui::test
