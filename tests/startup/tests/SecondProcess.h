#pragma once
// Runs the current test again alone in another process of this test program, to show that a race
// tells the same in a fresh process: the second run finds the variable set and writes its record
// to the file the variable names instead of checking it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace startuptest {

// Runs this test in another process with `variable`=`path`; the process's own output goes to `log`.
// Answers its exit status (-1 when it could not run).
inline int RunTestElsewhere(const char* variable, const std::string& path, const std::string& log) {
  const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  std::vector<std::string> variables;
  for (char** e = environ; *e != nullptr; ++e) {
    // Sharding or a report file of the first run would steer the second.
    if (std::strncmp(*e, "GTEST_", 6) != 0) variables.emplace_back(*e);
  }
  variables.push_back(std::string(variable) + "=" + path);
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filterArg = filter;
  char* argv[] = {program.data(), filterArg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first line in which two records differ, "" when they are alike.
inline std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream x(a);
  std::istringstream y(b);
  std::string la;
  std::string lb;
  while (true) {
    const bool ga = bool(std::getline(x, la));
    const bool gb = bool(std::getline(y, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb) return "first run: \"" + (ga ? la : "<end>") + "\", second: \"" + (gb ? lb : "<end>") + "\"";
  }
}

// The record of the same test run in another process: its exit status, its record and its output.
struct SecondRun {
  int status = -1;
  std::string record;
  std::string output;
};

inline SecondRun RunAgainElsewhere(const char* variable, const char* folderPattern) {
  SecondRun run;
  std::string folder = (std::filesystem::temp_directory_path() / folderPattern).string();
  if (mkdtemp(folder.data()) == nullptr) return run;
  const std::string path = folder + "/record.txt";
  const std::string log = folder + "/output.txt";
  run.status = RunTestElsewhere(variable, path, log);
  run.record = ReadWholeFile(path);
  run.output = ReadWholeFile(log);
  std::remove(path.c_str());
  std::remove(log.c_str());
  rmdir(folder.c_str());
  return run;
}

}  // namespace startuptest
