// Two processes of the project talk over loopback through the transport.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// The test starts the peer program twice, once accepting and once connecting, and passes when both
// exit with code 0. The accepting child comes first, because the port it prints through its pipe
// becomes an argument of the other. Both waits share one deadline.
extern char** environ;

namespace {

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Spawn(const std::vector<std::string>& args) {
  int pipeFds[2];
  Child child;
  if (pipe(pipeFds) != 0) return child;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or a child that dies before printing would
  // leave fscanf waiting for an end of file.
  close(pipeFds[1]);
  child.out = fdopen(pipeFds[0], "r");
  return child;
}

// The exit code, or -1 when the child did not end within the time.
int Wait(const Child& child, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    const pid_t done = waitpid(child.pid, &status, WNOHANG);
    // A child ended by a signal gives 128 plus its number, so signal 11 gives 139.
    if (done == child.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(child.pid, SIGKILL);
  // The killed child still has to be reaped, or it would stay as a zombie.
  waitpid(child.pid, &status, 0);
  return -1;
}

TEST(TransportProcesses, TwoThousandOrderedMessagesEachWayUnderLossThenTheDisconnectExchange) {
  const std::string program = ZEPH_TRANSPORT_PEER_PROGRAM;
  // This outlasts the peer's own 50 s loop, so a stalled peer can report its own exit code first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  Child accepting = Spawn({program, "accept", "5001", "2000", "0.1"});
  ASSERT_GT(accepting.pid, 0);
  unsigned port = 0;
  ASSERT_EQ(std::fscanf(accepting.out, "PORT %u", &port), 1);
  Child connecting = Spawn({program, "connect", "5002", "2000", "0.1", std::to_string(port), "5001"});
  ASSERT_GT(connecting.pid, 0);
  EXPECT_EQ(Wait(connecting, deadline), 0);
  EXPECT_EQ(Wait(accepting, deadline), 0);
  std::fclose(accepting.out);
  std::fclose(connecting.out);
}

}  // namespace
