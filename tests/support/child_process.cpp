/*
 * Forks and runs a program, with its standard output optionally piped back. Wait and ReadLine both
 * move what they read from the pipe into one buffer, so lines drained while waiting can still be
 * read afterwards.
 */
#include "tests/support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace lumo::test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as no limit.
int MillisecondsLeft(Clock::time_point end) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

void ChildProcess::Start(const std::vector<std::string>& argv, bool capture) {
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
    // Reached only when execv fails; Wait then reports 127. _exit keeps the child from running the
    // exit handlers it inherited from the test.
    _exit(127);
  }
  if (capture) {
    // While the parent held this write end, reading would never meet the end of the output.
    close(fds[1]);
    out_ = fds[0];
  }
}

void ChildProcess::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (out_ >= 0) close(out_);
  out_ = -1;
}

int ChildProcess::Wait(int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (pid_ > 0) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    // Once reaped, the id may be given to another process, so it is forgotten before Stop could
    // signal it.
    if (done == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (done < 0 || MillisecondsLeft(end) == 0) return -1;
    // Its output is drained meanwhile, so a program that writes much does not block on it.
    pollfd p{out_, POLLIN, 0};
    if (out_ >= 0 && poll(&p, 1, 20) > 0) {
      char chunk[256];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n > 0) buffer_.append(chunk, static_cast<size_t>(n));
    } else if (out_ < 0) {
      poll(nullptr, 0, 20);
    }
  }
  return -1;
}

std::string ChildProcess::ReadLine(int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (true) {
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      std::string line = buffer_.substr(0, newline);
      buffer_.erase(0, newline + 1);
      return line;
    }
    const int left = MillisecondsLeft(end);
    if (left == 0 || out_ < 0) return "";
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, where the time left decides.
    if (poll(&p, 1, left) <= 0) continue;
    char chunk[256];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    if (n <= 0) return "";
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::string ChildProcess::WaitFor(const std::string& prefix, int milliseconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (Clock::now() < end) {
    std::string line = ReadLine(MillisecondsLeft(end));
    // Searching back from position 0 matches only at the start; lines that do not match are
    // dropped.
    if (line.rfind(prefix, 0) == 0) return line;
  }
  return "";
}

}  // namespace lumo::test
