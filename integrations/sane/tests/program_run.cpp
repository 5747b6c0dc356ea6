/*
 * Runs a program to its end and returns its exit code and both output streams. The environment is
 * rebuilt from this process's own and the requested changes, and the child is started with input
 * from /dev/null and its output going to two files. The files are read once the child has ended;
 * unlike pipes, they cannot fill up and block it.
 */
#include "integrations/sane/tests/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/scoped_env.h"

extern char** environ;

namespace lumo::sane::test {

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> Environment(
    const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Drops each variable named in the changes, so a replacement added below appears only once and
    // a variable without a new value is gone.
    if (changes.count(text.substr(0, text.find('='))) == 0) entries.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) entries.push_back(name + "=" + *value);
  }
  return entries;
}

// The pointers lead into the caller's strings, which must stay alive and unchanged until the
// spawn. The null at the end is the terminator posix_spawn looks for.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& environment) {
  lumo::test::TempDir outputs;
  const std::string outPath = outputs.str() + "/out";
  const std::string errPath = outputs.str() + "/err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // A copy, because posix_spawn wants writable strings. The first argument must exist and be a
  // path, as PATH is not searched.
  std::vector<std::string> argv = arguments;
  std::vector<std::string> envp = Environment(environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envPointers = Pointers(envp);
  pid_t child = -1;
  ProgramResult result;
  const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                                  envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    // posix_spawn returns the error number instead of setting errno; exitCode stays -1.
    result.errors = "cannot run " + argv[0] + ": " + std::strerror(spawned);
    return result;
  }
  int status = 0;
  // A signal may interrupt the wait, which is then repeated.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.output = ReadFile(outPath);
  result.errors = ReadFile(errPath);
  return result;
}

}  // namespace lumo::sane::test
