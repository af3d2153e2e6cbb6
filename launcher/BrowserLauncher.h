#pragma once
// Opens a web page: in the browser registered for http, or through the desktop's open command.
//
// The registered http open-command is the Exec line of the desktop entry that
// `xdg-mime query default x-scheme-handler/http` names, with its field codes removed. Programs are
// started without a shell, the address as one argument of their own, so nothing in the address or
// in the command is ever read by a shell.
#include <string>
#include <string_view>
#include <vector>

class BrowserLauncher {
 public:
  BrowserLauncher() = default;
  ~BrowserLauncher() = default;
  BrowserLauncher(const BrowserLauncher&) = delete;
  BrowserLauncher& operator=(const BrowserLauncher&) = delete;

  // With useBrowser, starts the browser with the address; without it, hands the address to the
  // desktop's open command. A failure passes silently: the player sees no browser, nothing else.
  void Open(std::u16string_view address, bool useBrowser);
  // The browser's executable, quoted when it holds a space, or empty. The registered command is
  // looked up once for the object's lifetime.
  std::u16string GetBrowserCommand();

 private:
  std::u16string m_browserCommand;
};

namespace Vestibule {

// The longest executable path taken from a command, in characters.
inline constexpr size_t kBrowserPathMaxLength = 259;

// The executable that begins a registered open command, in double quotes when it holds a space;
// '/' and '\' both separate folders. Empty for an empty command.
std::u16string SplitBrowserCommand(std::u16string_view command);

// The Exec value of the "[Desktop Entry]" group of a desktop entry, unescaped, with its field codes
// ("%u", "%F", ...) removed and "%%" made '%'. Empty when the entry has none.
std::string ReadDesktopEntryExec(std::string_view entry);

// A desktop-entry file name as xdg-mime reports it is used only when it is a plain
// "<name>.desktop": no folder, no "..", no control characters.
bool IsPlainDesktopEntryName(std::string_view name);

// The Exec line of the desktop entry registered for http, with field codes removed; empty when
// none is registered or it cannot be read.
std::string QueryHttpOpenCommand();

// Starts a program (searched in PATH when argv[0] holds no '/') with exactly these arguments, no
// shell, standard input from /dev/null, and reaps it when it ends. False when it could not start.
bool StartDetachedProcess(const std::vector<std::string>& argv);

}  // namespace Vestibule
