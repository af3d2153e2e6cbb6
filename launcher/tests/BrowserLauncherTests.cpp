// The default-browser link opener: the command split, the desktop-entry reader and a real start of
// a fake browser registered in a temporary XDG data folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "launcher/BrowserLauncher.h"
#include "launcher/TextConvert.h"
#include "LauncherTestSupport.h"

namespace {

using VestibuleTest::ScopedEnv;
using VestibuleTest::TempFolder;

TEST(BrowserCommandSplitTest, TheExecutableIsTakenFromTheCommand) {
  struct Case {
    const char16_t* command;
    const char16_t* path;
  };
  // The result has quotes exactly when the path holds a space, whatever the command had:
  // "/opt/b/browser" loses its quotes, while /opt/My Browser/bin/browser gains them. A quote in
  // the middle of an unquoted path ends it, so /opt/a b/c"/x/y" stops after c.
  const Case cases[] = {
      {u"\"C:\\Program Files\\Browser\\browser.exe\" -osint -url \"%1\"", u"\"C:\\Program Files\\Browser\\browser.exe\""},
      {u"\"/opt/My Browser/browser\" ", u"\"/opt/My Browser/browser\""},
      {u"C:\\Browser\\browser.exe -url %1", u"C:\\Browser\\browser.exe"},
      {u"/usr/bin/browser --new-window", u"/usr/bin/browser"},
      // An unquoted path may hold spaces before its last folder separator.
      {u"/opt/My Browser/bin/browser --new-window", u"\"/opt/My Browser/bin/browser\""},
      {u"browser ", u"browser"},
      {u"browser", u"browser"},
      // A folder in an argument does not stretch a quoted path.
      {u"\"/opt/b/browser\" --profile=/tmp/x", u"/opt/b/browser"},
      {u"/opt/a b/c\"/x/y\" z", u"\"/opt/a b/c\""},
      {u"", u""},
      {u"   ", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Vestibule::SplitBrowserCommand(c.command), std::u16string(c.path))
        << Vestibule::Utf16ToUtf8(c.command);
  }
}

TEST(BrowserCommandSplitTest, AnOverLongPathIsCutTo259Characters) {
  // The path is 301 characters long, so the cut must take its first 259 and drop the flag as well.
  const std::u16string longPath = u"/" + std::u16string(300, u'a');
  const std::u16string cut = Vestibule::SplitBrowserCommand(longPath + u" --flag");
  EXPECT_EQ(cut.size(), Vestibule::kBrowserPathMaxLength);
  EXPECT_EQ(cut, longPath.substr(0, 259));
  // With a space the cut path is still quoted whole.
  const std::u16string spaced = u"\"/My Apps/" + std::u16string(300, u'b') + u"\" %u";
  // The limit counts the path without its quotes, hence 259 + 2. A cut made after quoting would
  // lose the closing quote.
  const std::u16string quoted = Vestibule::SplitBrowserCommand(spaced);
  EXPECT_EQ(quoted.size(), 259u + 2u);
  EXPECT_EQ(quoted.front(), u'"');
  EXPECT_EQ(quoted.back(), u'"');
}

TEST(DesktopEntryTest, ExecOfTheMainGroupWithFieldCodesRemoved) {
  struct Case {
    const char* entry;
    const char* exec;
  };
  // Exec counts only inside [Desktop Entry], wherever that group stands, and a localised Exec[de]
  // does not replace it. Field codes vanish but the spaces around them stay: "%%done %f %i %c %k"
  // leaves "%done" and four spaces. The escape \s becomes a space, an escaped newline too, so the
  // command remains one line; a lone % at the end is dropped.
  const Case cases[] = {
      {"[Desktop Entry]\nType=Application\nExec=/usr/bin/browser %u\n", "/usr/bin/browser "},
      {"[Desktop Action new]\nExec=/x --new\n[Desktop Entry]\nExec=/y %U\n", "/y "},
      {"[Desktop Entry]\nName=B\n[Desktop Action new]\nExec=/x\n", ""},
      {"# made by hand\r\n[Desktop Entry]\r\nExec = \"/a b/c\" %u\r\n", "\"/a b/c\" "},
      {"[Desktop Entry]\nExec[de]=/de\nExec=/opt/My\\sBrowser/b %%done %f %i %c %k\n", "/opt/My Browser/b %done    "},
      {"[Desktop Entry]\nExec=/b %", "/b "},
      {"[Desktop Entry]\nExec=/b\\nrm -rf x", "/b rm -rf x"},
      {"Exec=/outside/any/group\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Vestibule::ReadDesktopEntryExec(c.entry), c.exec) << c.entry;
}

TEST(DesktopEntryTest, OnlyPlainEntryNamesAreLookedUp) {
  for (const char* good : {"browser.desktop", "org.example.Browser.desktop"}) {
    EXPECT_TRUE(Vestibule::IsPlainDesktopEntryName(good)) << good;
  }
  // Refused are names with a folder part, a leading dot, another ending, a control character, or
  // nothing at all. The name comes from a settings file and is joined to a folder path, so a
  // folder part would lead out of that folder.
  for (const char* bad : {"../browser.desktop", "apps/browser.desktop", ".desktop", ".hidden.desktop",
                          "browser.txt", "bro\twser.desktop", ""}) {
    EXPECT_FALSE(Vestibule::IsPlainDesktopEntryName(bad)) << bad;
  }
}

// Walks PATH piece by piece. For "/usr/bin:/bin" (13 characters) the pieces end at 8 and 13; start
// then becomes 14, which is past the size and ends the loop.
bool ProgramOnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::string list = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string candidate = list.substr(start, end - start) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// A desktop without any desktop environment, with its own XDG folders.
class FakeDesktop {
 public:
  // The folders named "none" stay empty, so entries installed on the machine cannot answer. With
  // the desktop variables unset, xdg-mime takes its generic way and reads mimeapps.list instead of
  // asking a desktop's own tool.
  FakeDesktop()
      : m_configHome("XDG_CONFIG_HOME", (m_root.Path() + "/config").c_str()),
        m_configDirs("XDG_CONFIG_DIRS", (m_root.Path() + "/none").c_str()),
        m_dataHome("XDG_DATA_HOME", (m_root.Path() + "/data").c_str()),
        m_dataDirs("XDG_DATA_DIRS", (m_root.Path() + "/none").c_str()),
        m_desktop("XDG_CURRENT_DESKTOP", nullptr),
        m_session("DESKTOP_SESSION", nullptr),
        m_kde("KDE_FULL_SESSION", nullptr),
        m_gnome("GNOME_DESKTOP_SESSION_ID", nullptr),
        m_display("DISPLAY", nullptr) {
    // A parent must stand before its child in this list, since mkdir makes one level at a time.
    for (const char* folder : {"/config", "/none", "/data", "/data/applications", "/bin"}) {
      ::mkdir((m_root.Path() + folder).c_str(), 0700);
    }
  }
  const std::string& Root() const { return m_root.Path(); }
  // Makes entryName the default for http links. With an empty entry just the association is
  // written, which lets a test name an entry that has no file in the applications folder.
  void RegisterHttp(const std::string& entryName, const std::string& entry) {
    VestibuleTest::WriteFileBytes(Root() + "/config/mimeapps.list",
                                  "[Default Applications]\nx-scheme-handler/http=" + entryName + "\n");
    if (!entry.empty()) VestibuleTest::WriteFileBytes(Root() + "/data/applications/" + entryName, entry);
  }

 private:
  // Must stay the first member: the initialisers of the variables after it use its path, and
  // members are built in declaration order.
  TempFolder m_root;
  ScopedEnv m_configHome, m_configDirs, m_dataHome, m_dataDirs, m_desktop, m_session, m_kde, m_gnome, m_display;
};

// Polls until the file exists and returns its content. Time running out gives an empty string, the
// same as an empty file. It does not wait for the content to be complete, so the writer has to
// move a finished file into place.
std::string WaitForFile(const std::string& path, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (VestibuleTest::FileExists(path)) return VestibuleTest::ReadFileBytes(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

TEST(BrowserLauncherTest, TheAddressReachesTheRegisteredBrowserAsOneArgument) {
  if (!ProgramOnPath("xdg-mime")) GTEST_SKIP() << "xdg-mime is missing: install the Debian package xdg-utils";
  FakeDesktop desktop;
  // xdg-mime itself passes over entries whose program path holds a space, so this one has none;
  // the split of quoted paths with spaces is in the table above.
  const std::string browser = desktop.Root() + "/bin/browser";
  // The script writes to a ".part" file and renames it, so WaitForFile cannot pick up a
  // half-written record.
  const std::string record = desktop.Root() + "/arguments";
  // The fake browser writes its argument count and each argument in brackets.
  VestibuleTest::WriteFileBytes(browser, "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; "
                                         "done; } > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\n");
  ::chmod(browser.c_str(), 0700);
  desktop.RegisterHttp("fakebrowser.desktop",
                       "[Desktop Entry]\nType=Application\nName=Fake\nExec=" + browser + " --new-window %u\n");

  BrowserLauncher launcher;
  // The command is the program's path alone: --new-window and %u from the Exec line are gone.
  EXPECT_EQ(launcher.GetBrowserCommand(), Vestibule::Utf8ToUtf16(browser));
  const std::string pwned = desktop.Root() + "/pwned";
  // The address is full of shell syntax: a space, both kinds of quotes, a pipe, $(...) and
  // backticks. Were it to pass through a shell, one of the touch commands could create the "pwned"
  // file.
  const std::string address = "http://example.invalid/a b?q=\"x\";$(touch " + pwned + ")&r='y'|z`touch " + pwned + "`";
  launcher.Open(Vestibule::Utf8ToUtf16(address), true);
  // One argument is counted: the address arrives unsplit and unchanged, and the entry's own
  // --new-window is not passed on.
  EXPECT_EQ(WaitForFile(record, std::chrono::seconds(10)), "1\n[" + address + "]\n");
  EXPECT_FALSE(VestibuleTest::FileExists(pwned));
}

TEST(BrowserLauncherTest, WithoutARegisteredBrowserNothingStarts) {
  FakeDesktop desktop;
  BrowserLauncher launcher;
  EXPECT_EQ(launcher.GetBrowserCommand(), u"");
  launcher.Open(u"http://example.invalid/", true);  // silent
  // A name that is no plain desktop entry is not looked up outside the applications folder.
  VestibuleTest::WriteFileBytes(desktop.Root() + "/data/escape.desktop", "[Desktop Entry]\nExec=/bin/true\n");
  if (ProgramOnPath("xdg-mime")) {
    // Seen from data/applications this name leads to the existing data/escape.desktop. If the name
    // were simply joined to the folder, the command would be /bin/true instead of empty.
    desktop.RegisterHttp("../escape.desktop", "");
    BrowserLauncher again;
    EXPECT_EQ(again.GetBrowserCommand(), u"");
  }
}

TEST(BrowserLauncherTest, AProgramThatCannotStartIsReported) {
  // An empty argument list and a program that does not exist both give false, so a failed start
  // gets back to the caller although the new process is detached.
  EXPECT_FALSE(Vestibule::StartDetachedProcess({}));
  EXPECT_FALSE(Vestibule::StartDetachedProcess({"/nonexistent/vestibule-browser", "http://example.invalid/"}));
}

}  // namespace
