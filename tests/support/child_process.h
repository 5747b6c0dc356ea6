// A program a test runs beside itself, whose standard output it may read line by line. Stopped
// (SIGTERM, then waited for) with this object.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lumo::test {

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // argv[0] is the program's path; with `capture` its standard output comes to ReadLine.
  void Start(const std::vector<std::string>& argv, bool capture);
  void Stop();
  // Waits for the program to end by itself; its exit status, or -1 when it was killed or gave
  // no status within `milliseconds`.
  int Wait(int milliseconds);

  // The next line of output, or "" when none comes within the time.
  std::string ReadLine(int milliseconds);
  // Reads lines until one starts with `prefix`; "" when none does within the time.
  std::string WaitFor(const std::string& prefix, int milliseconds);

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace lumo::test
