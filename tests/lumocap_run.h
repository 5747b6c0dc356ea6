// What the tests of lumocap as a program share: running a staged program as a user does, the
// JSON summary it prints, and the pictures it leaves.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/json_value.h"

namespace lumo::test {

struct ProgramRun {
  int status = -1;  // the exit status, -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

struct RunSetup {
  // Where standard output goes; empty: a file read back into ProgramRun::out.
  std::string stdoutPath;
  // Called with the program's process id once it has started.
  std::function<void(pid_t)> whileRunning;
};

// Runs one of the staged programs (bin/NAME) with `args`, in this process's environment.
ProgramRun RunProgram(const char* name, const std::vector<std::string>& args,
                      const RunSetup& setup = {});
ProgramRun Lumocap(const std::vector<std::string>& args, const RunSetup& setup = {});

std::string ReadAll(const std::filesystem::path& path);
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder);

// The one JSON object lumocap printed; every run reports the summary's members, each of its
// kind.
JsonValue Summary(const std::string& text);
// A member as written: a number's digits, a string's characters, true or false.
std::string Text(const JsonValue& value, const char* key);
double Number(const JsonValue& value, const char* key);

uint32_t Little32(const std::string& bytes, size_t at);
uint32_t Big32(const std::string& bytes, size_t at);
// The pixels of a PNG file, top line first, as grey (1 channel) or red, green, blue (3).
std::vector<uint8_t> DecodePng(const std::string& file, int channels);
// The pixels of a bottom-up 8-bit (grey palette) or 24-bit BMP file, top line first.
std::vector<uint8_t> BmpPixelsTopDown(const std::string& file, int channels);
// Mean of 0.299 R + 0.587 G + 0.114 B over red, green, blue pixels.
double MeanLuminance(const std::vector<uint8_t>& rgb);

}  // namespace lumo::test
