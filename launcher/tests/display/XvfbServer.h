#pragma once
// Test helpers for the dialog tests: a private X server (Xvfb) that picks a free display itself,
// programs run with a time limit, and a driven child process whose output is read line by line.
// Every wait has a limit; every process started here is stopped by its pid.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/ProcessStop.h"

extern char** environ;

namespace VestibuleDisplayTest {

using Clock = std::chrono::steady_clock;

inline bool ProgramOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string list = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    if (::access((list.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

using processstop::StopProcess;

// The environment of this process with some variables replaced.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
  std::vector<std::string> result;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& change : changes) {
      if (entry.compare(0, change.first.size() + 1, change.first + "=") == 0) replaced = true;
    }
    if (!replaced) result.push_back(entry);
  }
  for (const auto& change : changes) result.push_back(change.first + "=" + change.second);
  return result;
}

inline std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A child process with its standard input and output on pipes.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(std::vector<std::string> argv, std::vector<std::string> environment) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) return false;
    if (::pipe2(out, O_CLOEXEC) != 0) {
      ::close(in[0]);
      ::close(in[1]);
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> args = CStrings(argv);
    std::vector<char*> env = CStrings(environment);
    const int spawned = ::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_in = in[1];
    m_out = out[0];
    if (spawned != 0) {
      m_pid = -1;
      CloseInput();
      ::close(m_out);
      m_out = -1;
      return false;
    }
    return true;
  }

  // The next line of output (without its end), or false when none came within the limit.
  bool ReadLine(std::string& line, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
      const size_t end = m_buffer.find('\n');
      if (end != std::string::npos) {
        line = m_buffer.substr(0, end);
        m_buffer.erase(0, end + 1);
        return true;
      }
      if (m_out < 0) {
        // The last line may lack its end.
        if (m_buffer.empty()) return false;
        line.swap(m_buffer);
        m_buffer.clear();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{m_out, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return false;
      char chunk[1024];
      const ssize_t n = ::read(m_out, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(m_out);
        m_out = -1;
        continue;
      }
      m_buffer.append(chunk, static_cast<size_t>(n));
    }
  }

  // Reads lines until one begins with `prefix`.
  bool WaitFor(const std::string& prefix, std::string& line, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (!ReadLine(line, left)) return false;
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  }

  void CloseInput() {
    if (m_in >= 0) {
      ::close(m_in);
      m_in = -1;
    }
  }

  // Ends the child: its input closes (a driver ends by itself then), and it is stopped by its pid
  // when it does not. Returns its exit code, or -1 when it had to be stopped.
  int Stop(std::chrono::milliseconds wait = std::chrono::seconds(30)) {
    CloseInput();
    int code = -1;
    if (m_pid > 0) {
      const auto deadline = Clock::now() + wait;
      int status = 0;
      pid_t done = 0;
      while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (done == m_pid) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
      } else {
        StopProcess(m_pid);
      }
    }
    if (m_out >= 0) {
      ::close(m_out);
      m_out = -1;
    }
    return code;
  }

 private:
  pid_t m_pid = -1;
  int m_in = -1;
  int m_out = -1;
  std::string m_buffer;
};

// Runs a program to its end within a limit; its standard output in `output`. The exit code, or -1
// when it could not start or took too long (it is stopped then).
inline int RunTool(std::vector<std::string> argv, const std::vector<std::string>& environment, std::string& output,
                   std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  ChildProcess child;
  if (!child.Start(std::move(argv), environment)) return -1;
  child.CloseInput();
  output.clear();
  std::string line;
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!child.ReadLine(line, left)) break;
    output += line + "\n";
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return child.Stop(left.count() > 0 ? left : std::chrono::milliseconds(1));
}

// A private X server. Xvfb chooses a free display and writes its number to a pipe.
class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Empty when the tools the dialog tests need are installed, else what to install.
  static std::string MissingTools() {
    std::string missing;
    if (!ProgramOnPath("Xvfb")) missing += " xvfb";
    if (!ProgramOnPath("xdotool")) missing += " xdotool";
    return missing;
  }

  bool Start(std::string& error) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      error = "no pipe";
      return false;
    }
    // The write end must reach Xvfb.
    const int writeEnd = ::fcntl(fds[1], F_DUPFD, 3);
    ::close(fds[1]);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(writeEnd), "-screen", "0", "1280x800x24",
                                     "-nolisten", "tcp", "-noreset"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args = CStrings(argv);
    const int spawned = ::posix_spawnp(&m_pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    if (spawned != 0) {
      ::close(fds[0]);
      m_pid = -1;
      error = "Xvfb does not start";
      return false;
    }
    // The display number, within 10 s.
    std::string number;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      pollfd p{fds[0], POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left > 0 ? left : 0));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char chunk[32];
      const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
      if (n <= 0) break;
      number.append(chunk, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      error = "Xvfb gave no display number in 10 s";
      Stop();
      return false;
    }
    m_display = ":" + number;
    // A client can connect once the server answers a query.
    const auto ready = Clock::now() + std::chrono::seconds(10);
    std::string output;
    while (Clock::now() < ready) {
      if (RunTool({"xdotool", "getdisplaygeometry"}, Environment(), output, std::chrono::seconds(5)) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "no client could connect to " + m_display;
    Stop();
    return false;
  }

  void Stop() {
    StopProcess(m_pid);
    m_display.clear();
  }

  const std::string& Display() const { return m_display; }
  // This process's environment with DISPLAY set to the server.
  std::vector<std::string> Environment(const std::vector<std::pair<std::string, std::string>>& more = {}) const {
    std::vector<std::pair<std::string, std::string>> changes = more;
    changes.emplace_back("DISPLAY", m_display);
    return EnvironmentWith(changes);
  }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

}  // namespace VestibuleDisplayTest
