/*
 * Reaps the forked child before returning, since a zombie would still hold its id.
 */
#include "tests/support/ended_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace lumo::test {

pid_t EndedProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

}  // namespace lumo::test
