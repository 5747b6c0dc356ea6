// The staged lumoreg program, run as a person runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using lumo::test::ScopedEnv;
using lumo::test::ScopedLumoHome;
using lumo::test::TempDir;

constexpr const char* kLumo = "HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo";

// A file that is missing or cannot be opened reads as an empty string, so a test that cares about
// absence asks fs::exists instead.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  // Stays -1 unless the child exited by itself, so a crash never matches an expected code.
  int exit = -1;
  std::string out;
  std::string err;
};

// Starts the tool with its output going to files in `outputs`; returns the child.
pid_t Start(const std::vector<std::string>& args, const fs::path& outputs) {
  std::string tool = (lumo::test::StageDir() / "bin" / "lumoreg").string();
  std::vector<char*> argv{tool.data()};
  // execv wants writable char pointers, so argv points into this copy; it must keep its size and
  // outlive the call.
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string out = (outputs / "out").string();
  std::string err = (outputs / "err").string();
  // Every string is built before the fork, which leaves the child only system calls to make before
  // it becomes the tool.
  pid_t child = fork();
  if (child == 0) {
    int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 127 is none of the codes the tests expect (0, 1 and 2), so a tool that could not start is
    // not mistaken for one that refused. _exit skips the exit handlers and buffered output
    // inherited from the test process.
    if (outFd < 0 || errFd < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0) _exit(127);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

int Wait(pid_t child) {
  int status = 0;
  // A child ended by a signal has no exit code and gives -1.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

Outcome RunTool(const std::vector<std::string>& args) {
  TempDir outputs;
  Outcome outcome;
  // The wait comes before the reads, because the output files are complete only once the child has
  // ended.
  outcome.exit = Wait(Start(args, outputs.path()));
  outcome.out = ReadFile(outputs.path() / "out");
  outcome.err = ReadFile(outputs.path() / "err");
  return outcome;
}

class LumoregTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so no test sees values another one set.
  ScopedLumoHome home_;
};

TEST_F(LumoregTest, SetWritesTheRegistryFileAndGetReadsItBack) {
  Outcome set = RunTool({"set", kLumo, "Gamma", "dword:22"});
  ASSERT_EQ(set.exit, 0) << set.err;
  EXPECT_EQ(set.out, "");
  // The file holds the number as eight hex digits, while the tool takes and prints decimal: 22 is
  // stored as 00000016.
  std::string text = ReadFile(home_.hive());
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n\"Gamma\"=dword:00000016\n"),
            std::string::npos)
      << text;

  Outcome get = RunTool({"get", kLumo, "Gamma"});
  EXPECT_EQ(get.exit, 0) << get.err;
  EXPECT_EQ(get.out, "dword:22\n");
}

TEST_F(LumoregTest, AFreshHomeListsNothing) {
  Outcome list = RunTool({"list"});
  EXPECT_EQ(list.exit, 0) << list.err;
  EXPECT_EQ(list.out, "");
  EXPECT_EQ(list.err, "");
  // Listing must not create the registry file as a side effect.
  EXPECT_FALSE(fs::exists(home_.hive()));
}

std::vector<fs::path> KeptAside(const fs::path& home) {
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(home)) {
    if (entry.path().filename().string().rfind("HKCU.reg.corrupt-", 0) == 0) {
      kept.push_back(entry.path());
    }
  }
  return kept;
}

// Reading leaves a file with a bad line as it is and shows the rest; the first change keeps a
// copy of it aside, as private as the file itself, and writes the rest with the change.
TEST_F(LumoregTest, ABadLineCostsOnlyThatLine) {
  const std::string broken =
      "REGEDIT4\n[HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo]\n"
      "\"Gamma\"=dword:00000016\nZoom=true\n\"Red\"=dword:00000005\n";
  { std::ofstream(home_.hive()) << broken; }
  // Set explicitly so that the permission check on the copy does not depend on the umask.
  fs::permissions(home_.hive(), fs::perms::owner_read | fs::perms::owner_write);

  // Both reads run before any change, since the first successful set rewrites the file and ends
  // the broken state.
  for (const std::vector<std::string>& readOnly :
       {std::vector<std::string>{"list"}, std::vector<std::string>{"get", kLumo, "Red"}}) {
    Outcome read = RunTool(readOnly);
    EXPECT_EQ(read.exit, 0) << read.err;
    EXPECT_NE(read.err.find("line 4"), std::string::npos) << read.err;
    EXPECT_EQ(ReadFile(home_.hive()), broken);
    EXPECT_TRUE(KeptAside(home_.path()).empty()) << "reading moved the file";
  }
  EXPECT_EQ(RunTool({"get", kLumo, "Gamma"}).out, "dword:22\n");

  ASSERT_EQ(RunTool({"set", kLumo, "Blue", "dword:7"}).exit, 0);
  const std::vector<fs::path> kept = KeptAside(home_.path());
  // One change makes exactly one copy, byte for byte the broken file.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0]), broken);
  EXPECT_EQ(fs::status(kept[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  Outcome list = RunTool({"list"});
  EXPECT_EQ(list.out,
            "HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\n"
            "  \"Gamma\" = dword:22\n"
            "  \"Red\" = dword:5\n"
            "  \"Blue\" = dword:7\n");
  // The rewritten file no longer has the bad line, so nothing is left to complain about.
  EXPECT_EQ(list.err, "");
}

// The steps share one home and run in order, each relying on what the earlier ones left; moving or
// removing one changes what later ones should see.
TEST_F(LumoregTest, CommandsWorkInTurn) {
  struct Step {
    std::vector<std::string> args;
    int exit;
    const char* out;  // the whole of standard output, or null to skip
    const char* err;  // a part of standard error
  };
  const std::string usb = std::string(kLumo) + "\\USB";
  // Keys and names match in any letter case, and HKCU stands for the full root name. A negative
  // dword wraps to 32 bits: -200 becomes 4294967296 - 200 = 4294967096. Deleting a key takes its
  // subkey USB along but leaves the parent, which then lists as empty.
  const Step steps[] = {
      {{"set", "HKCU\\SOFTWARE\\Orvik\\Lumo", "Display Size", "sz:Full"}, 0, "", ""},
      {{"get", "hkey_current_user\\software\\orvik\\lumo", "display size"}, 0, "sz:Full\n", ""},
      {{"set", kLumo, "Red", "dword:-200"}, 0, "", ""},
      {{"get", kLumo, "Red"}, 0, "dword:4294967096\n", ""},
      {{"set", kLumo, "Gamma", "dword:0x1A"}, 0, "", ""},
      {{"set", kLumo, "@", "sz:a \"quoted\" C:\\path"}, 0, "", ""},
      {{"get", kLumo, "@"}, 0, "sz:a \"quoted\" C:\\path\n", ""},
      {{"set", usb, "Mode", "dword:1"}, 0, "", ""},
      {{"list"},
       0,
       "HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\n"
       "  \"Display Size\" = sz:Full\n"
       "  \"Red\" = dword:4294967096\n"
       "  \"Gamma\" = dword:26\n"
       "  @ = sz:a \"quoted\" C:\\path\n"
       "  USB\\\n",
       ""},
      {{"list", "HKCU"}, 0, "HKEY_CURRENT_USER\n  SOFTWARE\\\n", ""},
      {{"delete", kLumo, "Gamma"}, 0, "", ""},
      {{"get", kLumo, "Gamma"}, 1, "", "no value \"Gamma\""},
      {{"delete", kLumo, "Gamma"}, 1, "", "no value \"Gamma\""},
      {{"delete", kLumo}, 0, "", ""},
      {{"list", usb}, 1, "", "no key HKEY_CURRENT_USER\\SOFTWARE\\Orvik\\Lumo\\USB"},
      {{"get", kLumo, "Red"}, 1, "", "no key"},
      {{"delete", kLumo}, 1, "", "no key"},
      {{"list", "HKCU\\SOFTWARE\\Orvik"}, 0, "HKEY_CURRENT_USER\\SOFTWARE\\Orvik\n", ""},
  };
  for (const Step& step : steps) {
    std::string command;
    for (const std::string& arg : step.args) command += " '" + arg + "'";
    SCOPED_TRACE("lumoreg" + command);
    Outcome outcome = RunTool(step.args);
    EXPECT_EQ(outcome.exit, step.exit) << outcome.err;
    if (step.out != nullptr) {
      EXPECT_EQ(outcome.out, step.out);
    }
    // An empty expected text is found in any output, so such steps do not check that standard
    // error is empty.
    EXPECT_NE(outcome.err.find(step.err), std::string::npos) << outcome.err;
  }
}

TEST_F(LumoregTest, BadArgumentsAreRefusedWithOneClearLine) {
  // The two long numbers sit just outside the accepted range: 4294967296 is 2^32, and -2147483649
  // is one below the smallest int32.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"show"},
      {"get", kLumo},
      {"set", kLumo, "Gamma"},
      {"set", kLumo, "Gamma", "22"},
      {"set", kLumo, "Gamma", "text:22"},
      {"set", kLumo, "Gamma", "dword:abc"},
      {"set", kLumo, "Gamma", "dword:"},
      {"set", kLumo, "Gamma", "dword:4294967296"},
      {"set", kLumo, "Gamma", "dword:-2147483649"},
      {"set", "HKLM\\SOFTWARE", "Gamma", "dword:1"},
      {"set", "HKEY\\SOFTWARE", "Gamma", "dword:1"},
      {"list", kLumo, "extra"},
      {"delete", "HKCU"},
      {"delete", kLumo, "a", "b"},
  };
  for (const auto& args : cases) {
    std::string command;
    for (const std::string& arg : args) command += " '" + arg + "'";
    SCOPED_TRACE("lumoreg" + command);
    Outcome outcome = RunTool(args);
    // Bad usage exits with 2, apart from the 1 given for a key or value that is not there.
    EXPECT_EQ(outcome.exit, 2);
    EXPECT_EQ(outcome.err.rfind("lumoreg: ", 0), 0u) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  }
  // None of the refused set commands may have created the file.
  EXPECT_FALSE(fs::exists(home_.hive()));

  Outcome help = RunTool({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_EQ(help.out.rfind("usage: lumoreg", 0), 0u) << help.out;
}

// Each run changes the same file, so a run that wrote back an outdated copy would drop another's
// value.
TEST_F(LumoregTest, ManyRunsAtOnceLoseNothing) {
  constexpr int kRuns = 16;
  std::vector<std::unique_ptr<TempDir>> outputs;
  std::vector<pid_t> children;
  for (int i = 0; i < kRuns; ++i) {
    // Each child gets its own folder, held until the test ends, so that no run overwrites
    // another's output.
    outputs.push_back(std::make_unique<TempDir>());
    children.push_back(Start({"set", kLumo, "v" + std::to_string(i), "dword:" + std::to_string(i)},
                             outputs.back()->path()));
  }
  // Waiting starts only after all the children are started; waiting inside the first loop would
  // run them one by one.
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);
  std::string text = ReadFile(home_.hive());
  for (int i = 0; i < kRuns; ++i) {
    char line[40];
    // The value is hex in the file, so run 10 must appear as "v10"=dword:0000000a.
    std::snprintf(line, sizeof line, "\"v%d\"=dword:%08x\n", i, i);
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
}

TEST_F(LumoregTest, TextBytesArePassedAsTheyAre) {
  // These bytes are not valid UTF-8, so a conversion or check on the way in or out would show up
  // as a difference.
  const std::string shiftJis = "\x83\x8b\x83\x82 \x93\xfa\x96\x7b";
  ASSERT_EQ(RunTool({"set", kLumo, "Name", "sz:" + shiftJis}).exit, 0);
  EXPECT_NE(ReadFile(home_.hive()).find("\"Name\"=\"" + shiftJis + "\"\n"), std::string::npos);
  EXPECT_EQ(RunTool({"get", kLumo, "Name"}).out, "sz:" + shiftJis + "\n");
}

TEST_F(LumoregTest, AnUnwritableHomeIsReported) {
  // A folder cannot be made beneath a regular file, whatever the user's rights, so this blocks
  // writing even for root.
  std::ofstream(home_.path() / "plain-file") << "x";
  ScopedEnv blocked("LUMO_HOME", (home_.path() / "plain-file" / "lumo").c_str());
  Outcome set = RunTool({"set", kLumo, "Gamma", "dword:1"});
  EXPECT_EQ(set.exit, 1);
  EXPECT_NE(set.err.find("cannot write"), std::string::npos) << set.err;
  // Reading from such a home acts as if the registry were empty: the key is missing, and no other
  // failure is reported.
  Outcome get = RunTool({"get", kLumo, "Gamma"});
  EXPECT_EQ(get.exit, 1);
  EXPECT_NE(get.err.find("no key"), std::string::npos) << get.err;
}

}  // namespace
