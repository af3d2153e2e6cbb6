/*
 * Finds the program registered for http and starts it, or the desktop's open command, with a web
 * address. For the browser, Open asks GetBrowserCommand, which on first use queries xdg-mime for a
 * desktop entry, searches the data folders for it, reads its Exec line and cuts that down to the
 * executable. Each step answers failure with an empty string, which the next one passes on, so
 * Open simply starts nothing. Programs run through posix_spawnp with an argument vector, and each
 * started child is waited for.
 */
#include "launcher/BrowserLauncher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "launcher/LauncherMessageBox.h"
#include "launcher/TextConvert.h"

extern char** environ;

namespace Vestibule {

namespace {

bool BrowserIsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
bool BrowserIsDelimiter(char16_t c) { return BrowserIsSeparator(c) || c == u'"' || c == u' '; }

// Index of the first character of the class, or npos.
template <typename Predicate>
size_t BrowserFindFirst(std::u16string_view text, size_t from, Predicate predicate) {
  for (size_t i = from; i < text.size(); ++i) {
    if (predicate(text[i])) return i;
  }
  return std::u16string_view::npos;
}

constexpr size_t kBrowserNone = std::u16string_view::npos;

// A program's standard output, read for at most `limit`; the program is stopped when it takes
// longer. Empty when it cannot be started.
std::string BrowserRunAndRead(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                              size_t maxBytes) {
  if (argv.empty()) return {};
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that the spawn action makes as
  // descriptor 1 does not carry the flag and stays open there.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // The vector only borrows the strings' buffers, so argv must outlive the spawn call. The null
  // pointer added afterwards marks the end of the list.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The write end is closed next, whether or not the start succeeded: while this process held it
  // open, read would never report the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return {};
  }
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool late = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // The remaining time is worked out anew on each pass, so output arriving in small pieces
    // cannot extend the limit. Leaving at zero or below also keeps a negative timeout from poll,
    // which would wait without end.
    if (left.count() <= 0) {
      late = true;
      break;
    }
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      // A result of 0 means the time ran out and the child must be stopped; a negative one is a
      // poll error and only ends the reading.
      late = ready == 0;
      break;
    }
    char buffer[512];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<size_t>(n));
    // Too much output is treated like lateness: the child is killed and nothing is returned,
    // rather than a cut answer.
    if (output.size() > maxBytes) {
      late = true;
      break;
    }
  }
  ::close(fds[0]);
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  // The wait is needed after a kill as well, or the child would remain a zombie; a signal that
  // interrupts it just starts it again.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (late || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return output;
}

std::string BrowserReadSmallFile(const std::string& path, size_t maxBytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {};
  std::string bytes;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, n);
    // A file over the limit gives an empty result, the same as one that cannot be opened, so
    // callers never get a cut text.
    if (bytes.size() > maxBytes) {
      bytes.clear();
      break;
    }
  }
  std::fclose(file);
  return bytes;
}

// The order is the search order: the user's own folder comes first, so an entry there wins over a
// system one of the same name. A relative XDG_DATA_HOME is passed over in favour of HOME.
std::vector<std::string> BrowserDataFolders() {
  std::vector<std::string> folders;
  const char* home = std::getenv("XDG_DATA_HOME");
  if (home != nullptr && home[0] == '/') {
    folders.emplace_back(home);
  } else if (const char* user = std::getenv("HOME"); user != nullptr && user[0] == '/') {
    folders.push_back(std::string(user) + "/.local/share");
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
  size_t start = 0;
  // An empty piece is dropped below: "/a::/b" gives "/a" and "/b". Moving start past the colon, or
  // past the end for the last piece, ends the loop.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string folder = list.substr(start, end - start);
    // Relative entries are not valid and would make the result depend on the working folder.
    if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

}  // namespace

std::u16string SplitBrowserCommand(std::u16string_view command) {
  if (command.empty()) return {};
  // The leading delimiter: whichever of double quote, folder separator and space comes first.
  const size_t quote = command.find(u'"');
  const size_t separator = BrowserFindFirst(command, 0, BrowserIsSeparator);
  const size_t space = command.find(u' ');
  auto before = [](size_t a, size_t b) { return a != kBrowserNone && (b == kBrowserNone || a < b); };
  size_t delimiter;
  // The three positions can be equal only when none was found, so the branches pick the smallest
  // one present.
  if (before(quote, separator) && before(quote, space)) {
    delimiter = quote;
  } else if (before(separator, space) && before(separator, quote)) {
    delimiter = separator;
  } else if (space != kBrowserNone) {
    delimiter = space;
  } else if (quote != kBrowserNone) {
    delimiter = quote;
  } else {
    delimiter = separator;
  }
  const size_t first = BrowserFindFirst(command, 0, [](char16_t c) { return !BrowserIsDelimiter(c); });
  size_t start = first;
  // In "/usr/bin/firefox" the first plain character is at 1 but the separator is at 0, so the path
  // starts at 0 and keeps its slash.
  if (delimiter != kBrowserNone && (start == kBrowserNone || delimiter < start)) start = delimiter;
  if (start == kBrowserNone) return {};

  const bool quoted = command[start] == u'"';
  // Stepping over the opening quote makes the search below find the closing one. A leading
  // separator stays, as it belongs to the path.
  if (command[start] == u'"' || command[start] == u' ') ++start;
  size_t end;
  if (quoted) {
    // A quoted path ends at its closing quote: folders in later arguments cannot stretch it.
    end = command.find(u'"', start);
  } else {
    // An unquoted path may hold spaces of its own folders: it ends at the first space or quote
    // after its last separator.
    // A quote ends it in any case: it starts the next argument.
    size_t lastSeparator = kBrowserNone;
    for (size_t i = start; i < command.size() && command[i] != u'"'; ++i) {
      if (BrowserIsSeparator(command[i])) lastSeparator = i;
    }
    // For "firefox --new-window" there is no separator, so the search runs from the start and
    // stops at the space at 7. For "/opt/My Browser/run --new" it runs from the slash before
    // "run", which keeps the space in the folder name.
    end = BrowserFindFirst(command, lastSeparator == kBrowserNone ? start : lastSeparator,
                           [](char16_t c) { return c == u' ' || c == u'"'; });
  }
  if (end == kBrowserNone) end = command.size();
  std::u16string path(command.substr(start, end - start));
  // Cut before the quotes are added, so a quoted result can be two characters longer than the
  // limit, 261 in all.
  if (path.size() > kBrowserPathMaxLength) path.resize(kBrowserPathMaxLength);
  if (path.find(u' ') != std::u16string::npos) return u"\"" + path + u"\"";
  return path;
}

std::string ReadDesktopEntryExec(std::string_view entry) {
  bool inMainGroup = false;
  size_t start = 0;
  while (start < entry.size()) {
    size_t end = entry.find('\n', start);
    if (end == std::string_view::npos) end = entry.size();
    std::string_view line = entry.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Other groups may have Exec lines of their own; the flag goes off at their header, so those
      // are skipped.
      inMainGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inMainGroup) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = line.substr(0, equals);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.remove_suffix(1);
    if (key != "Exec") continue;
    std::string_view value = line.substr(equals + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);

    // The string escapes first, then the field codes.
    std::string unescaped;
    for (size_t i = 0; i < value.size(); ++i) {
      if (value[i] != '\\' || i + 1 == value.size()) {
        unescaped.push_back(value[i]);
        continue;
      }
      const char next = value[++i];
      switch (next) {
        case 's': unescaped.push_back(' '); break;
        case 'n': unescaped.push_back('\n'); break;
        case 't': unescaped.push_back('\t'); break;
        case 'r': unescaped.push_back('\r'); break;
        case '\\': unescaped.push_back('\\'); break;
        default:
          // An unknown escape keeps its backslash, so a \" in the value is passed on as written.
          unescaped.push_back('\\');
          unescaped.push_back(next);
          break;
      }
    }
    std::string command;
    for (size_t i = 0; i < unescaped.size(); ++i) {
      if (unescaped[i] != '%') {
        // A command line is one line: control characters end nothing and start nothing.
        command.push_back(static_cast<unsigned char>(unescaped[i]) < 0x20 ? ' ' : unescaped[i]);
        continue;
      }
      // "100%%" becomes "100%", while "firefox %u" becomes "firefox " with the space left at the
      // end.
      if (i + 1 < unescaped.size() && unescaped[i + 1] == '%') command.push_back('%');
      ++i;  // every other code, and a lone '%' at the end, is removed
    }
    return command;
  }
  return {};
}

bool IsPlainDesktopEntryName(std::string_view name) {
  constexpr std::string_view suffix = ".desktop";
  // An empty name fails here, which also covers a query that gave no answer.
  if (name.size() <= suffix.size() || name.size() > 255) return false;
  if (name.substr(name.size() - suffix.size()) != suffix) return false;
  if (name.front() == '.') return false;
  for (char c : name) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

std::string QueryHttpOpenCommand() {
  std::string answer = BrowserRunAndRead({"xdg-mime", "query", "default", "x-scheme-handler/http"},
                                         std::chrono::seconds(5), 4096);
  const size_t lineEnd = answer.find_first_of("\r\n");
  if (lineEnd != std::string::npos) answer.resize(lineEnd);
  while (!answer.empty() && (answer.back() == ' ' || answer.back() == '\t')) answer.pop_back();
  if (!IsPlainDesktopEntryName(answer)) return {};
  for (const std::string& folder : BrowserDataFolders()) {
    const std::string entry = BrowserReadSmallFile(folder + "/applications/" + answer, 1u << 16);
    if (entry.empty()) continue;
    // The first folder with a readable entry decides: if that entry has no Exec line the result is
    // empty and later folders are not tried.
    return ReadDesktopEntryExec(entry);
  }
  return {};
}

bool StartDetachedProcess(const std::vector<std::string>& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    LauncherLog().Info("cannot start %s", argv[0].c_str());
    return false;
  }
  // A browser may run long after the dialog is gone; somebody has to collect its end.
  try {
    // The pid is captured by value because this function returns while the thread is still
    // waiting.
    std::thread([pid] {
      int status = 0;
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // Without a thread the ended child stays a zombie until the game ends; it still started.
  }
  return true;
}

}  // namespace Vestibule

void BrowserLauncher::Open(std::u16string_view address, bool useBrowser) {
  const std::string target = Vestibule::Utf16ToUtf8(address);
  if (!useBrowser) {
    Vestibule::StartDetachedProcess({"xdg-open", target});
    return;
  }
  std::u16string command = GetBrowserCommand();
  if (command.empty()) return;
  // The quotes are for a command line; an argument vector takes the path as it is.
  if (command.size() >= 2 && command.front() == u'"' && command.back() == u'"') {
    command = command.substr(1, command.size() - 2);
  }
  Vestibule::StartDetachedProcess({Vestibule::Utf16ToUtf8(command), target});
}

std::u16string BrowserLauncher::GetBrowserCommand() {
  if (m_browserCommand.empty()) {
    const std::string registered = Vestibule::QueryHttpOpenCommand();
    if (!registered.empty()) m_browserCommand = Vestibule::Utf8ToUtf16(registered);
  }
  if (m_browserCommand.empty()) return m_browserCommand;
  // Runs on every call, also on a path already split: "/opt/My Browser/run" in quotes comes back
  // the same. An empty result is not remembered as such, so the next call queries again.
  m_browserCommand = Vestibule::SplitBrowserCommand(m_browserCommand);
  return m_browserCommand;
}
