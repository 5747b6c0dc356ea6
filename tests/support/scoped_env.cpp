/*
 * Changes the file system or environment on construction and undoes it on destruction.
 */
#include "tests/support/scoped_env.h"

#include <cstdlib>
#include <stdexcept>

namespace lumo::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumo-test-XXXXXX").string();
  // mkdtemp writes the chosen name into the pattern itself, which then is the path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // Copied before the variable changes; if it was unset, old_ stays empty and the destructor
  // unsets it again.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

std::filesystem::path StageDir() {
  const char* stage = std::getenv("LUMO_STAGE");
  if (stage == nullptr || *stage == '\0') throw std::runtime_error("LUMO_STAGE is not set");
  return stage;
}

}  // namespace lumo::test
