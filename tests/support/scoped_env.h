// Test helpers: a temporary folder that is removed with its contents, and an environment
// variable set for the life of a scope.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumo::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  // A null value unsets the variable.
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// A registry home of its own for one test: LUMO_HOME points at a fresh folder.
class ScopedLumoHome {
 public:
  ScopedLumoHome() : env_("LUMO_HOME", dir_.str().c_str()) {}
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path hive() const { return dir_.path() / "HKCU.reg"; }

 private:
  TempDir dir_;
  ScopedEnv env_;
};

// The staged tree of the build under test (build/<preset>), from LUMO_STAGE.
std::filesystem::path StageDir();

}  // namespace lumo::test
