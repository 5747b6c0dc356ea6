// The id of a process that is gone: a child forked and reaped at once, for tests of what
// processes leave behind when they end without cleaning up.
#pragma once

#include <sys/types.h>

namespace lumo::test {

pid_t EndedProcessId();

}  // namespace lumo::test
