// A program run to its end with some environment variables changed, its output kept.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumo::sane::test {

struct ProgramResult {
  int exitCode = -1;  // -1 when it did not exit normally
  std::string output;
  std::string errors;
};

// `environment` values replace or add to this process's; a missing value removes the variable.
ProgramResult RunProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::optional<std::string>>& environment);

}  // namespace lumo::sane::test
