#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "genericlib/StaticInit.h"

namespace {

// Each recorder writes its letter to the pipe when it is torn down.
int g_pipe = -1;
struct Recorder {
  explicit Recorder(char l) : letter(l) {}
  ~Recorder() {
    if (g_pipe >= 0) (void)!write(g_pipe, &letter, 1);
  }
  char letter;
};

StaticInit::TStartupObject<Recorder> g_a, g_b, g_c;
void TeardownA() { g_a.Teardown(); }
void TeardownB() { g_b.Teardown(); }
void TeardownC() { g_c.Teardown(); }

// Runs a child that builds a, b, c in that order (c's user builds b again, which must not register
// twice) and ends either through the exit sequence or by termination; answers what it wrote.
std::string RunChild(bool terminate) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  std::fflush(nullptr);  // the child must not write the parent's buffered output again
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    g_pipe = fds[1];
    g_a.Build(&TeardownA, 'a');
    g_b.Build(&TeardownB, 'b');
    g_c.Build(&TeardownC, 'c');
    g_b.Build(&TeardownB, 'x');
    if (terminate) std::_Exit(0);
    std::exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[16];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "!";
  return out;
}

TEST(TeardownOrder, ExitRunsTeardownsInReverseOrderAndTerminationRunsNone) {
  EXPECT_EQ(RunChild(false), "cba");
  EXPECT_EQ(RunChild(true), "");
}

}  // namespace
