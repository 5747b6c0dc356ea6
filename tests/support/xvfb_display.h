// An Xvfb server of the test's own, on whatever display number is free.
#pragma once

#include <string>

#include "tests/support/child_process.h"

typedef struct _XDisplay Display;

namespace lumo::test {

class XvfbDisplay {
 public:
  static bool Installed();
  // Starts the server and connects to it; connection() is null when it did not come up.
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":N", as DISPLAY takes it.
  const std::string& name() const { return name_; }
  Display* connection() const { return connection_; }

 private:
  ChildProcess server_;
  std::string name_;
  Display* connection_ = nullptr;
};

}  // namespace lumo::test
