#include "tests/support/xvfb_display.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace lumo::test {

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";

}  // namespace

bool XvfbDisplay::Installed() { return access(kXvfb, X_OK) == 0; }

XvfbDisplay::XvfbDisplay() {
  if (!Installed()) return;
  // The server picks a free display and writes its number once it takes connections.
  server_.Start({kXvfb, "-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                true);
  const std::string number = server_.ReadLine(20000);
  if (number.empty()) return;
  name_ = ":" + number;
  connection_ = XOpenDisplay(name_.c_str());
}

XvfbDisplay::~XvfbDisplay() {
  if (connection_ != nullptr) XCloseDisplay(connection_);
  server_.Stop();
}

}  // namespace lumo::test
