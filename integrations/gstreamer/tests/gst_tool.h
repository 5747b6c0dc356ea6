// One of GStreamer's command-line tools run as its own process, with the environment of the
// test plus a few variables, and what it printed.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace lumo::test {

struct ToolRun {
  int exitCode = -1;
  std::string output;  // standard output and error together
};

ToolRun RunTool(const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment = {});

}  // namespace lumo::test
