/*
 * Runs a program as a child process and returns its exit code with everything it printed. The
 * output goes to a file in a temporary folder, which is read only after the child has ended. With
 * a file instead of a pipe, a child that prints a lot cannot block on a full pipe while the parent
 * waits.
 */
#include "integrations/gstreamer/tests/gst_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/support/scoped_env.h"

extern char** environ;

namespace lumo::test {
namespace {

// The test's environment with `changes` applied, and, under the sanitizers, their runtimes
// preloaded so that an uninstrumented tool can load the instrumented plugin.
std::vector<std::string> ToolEnvironment(const std::map<std::string, std::string>& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Split at the first equals sign, so A=b=c gives the name A and the value b=c; an entry
    // without one is dropped.
    const char* equals = std::strchr(*entry, '=');
    if (equals != nullptr)
      variables[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
  }
  if (std::strlen(LUMO_SANITIZER_PRELOAD) > 0) {
    variables["LD_PRELOAD"] = LUMO_SANITIZER_PRELOAD;
    // GLib and GStreamer keep their type system and registry to the end of the process.
    variables["ASAN_OPTIONS"] = "detect_leaks=0";
  }
  // Applied last, so the caller's values win over inherited ones and over the sanitizer settings.
  for (const auto& [name, value] : changes) variables[name] = value;
  std::vector<std::string> list;
  for (const auto& [name, value] : variables) list.push_back(name + "=" + value);
  return list;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment) {
  TempDir scratch;
  const std::string outputPath = scratch.str() + "/output";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order, so standard output must already lead to the file here. Sharing one
  // open file keeps the two streams from overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Kept in a named local because envp points into these strings until the spawn.
  const std::vector<std::string> variables = ToolEnvironment(environment);
  std::vector<char*> envp;
  for (const std::string& variable : variables) envp.push_back(const_cast<char*>(variable.c_str()));
  envp.push_back(nullptr);

  ToolRun run;
  pid_t child = 0;
  // Returns the error number itself instead of setting errno; on failure exitCode keeps its -1.
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.output = std::string("cannot run ") + arguments[0] + ": " + std::strerror(spawned);
    return run;
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports 128 plus its number, as shells do: signal 11 gives 139.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream output(outputPath);
  std::stringstream text;
  text << output.rdbuf();
  run.output = text.str();
  return run;
}

}  // namespace lumo::test
