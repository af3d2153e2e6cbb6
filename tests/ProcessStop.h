#pragma once
// Stopping a test's child process by its pid, so that no wait is without a limit and no child is
// left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace processstop {

// Stops a process: SIGTERM, then SIGKILL after `grace`, and collects it. Answers its wait status,
// or -1 when it could not be collected.
inline int StopProcess(pid_t& pid, std::chrono::milliseconds grace = std::chrono::seconds(5)) {
  if (pid <= 0) return -1;
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  int status = -1;
  for (;;) {
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
          status = -1;
          break;
        }
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
  return status;
}

}  // namespace processstop
