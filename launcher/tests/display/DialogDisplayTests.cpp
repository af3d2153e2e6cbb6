// The launcher's dialogs on a real X server: a skinned dialog with three pages, driven with keys and
// the mouse through XTest (xdotool) and looked at through screenshots (xwd, ImageMagick).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "XvfbServer.h"
#include "launcher/LauncherBitmap.h"

// Xlib last: its macros (None, Bool, Status) would rename the test framework's own names.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace {

using namespace std::chrono_literals;
using VestibuleDisplayTest::ChildProcess;
using VestibuleDisplayTest::RunTool;
using VestibuleDisplayTest::XvfbServer;

struct DriverWindow {
  unsigned long xid = 0;
  int x = 0;
  int y = 0;
};

class DialogDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = XvfbServer::MissingTools();
    if (!missing.empty()) GTEST_SKIP() << "the dialog tests need an X server and XTest: install the Debian packages" << missing;
    std::string error;
    ASSERT_TRUE(m_server.Start(error)) << error;
    // The toolkit's one-time caches stay allocated until the process ends; they alone are not
    // counted as leaks in the sanitizer build.
    const std::vector<std::string> environment = m_server.Environment(
        {{"LSAN_OPTIONS", std::string("suppressions=") + VESTIBULE_TOOLKIT_LEAKS + ":print_suppressions=0"},
         {"GDK_BACKEND", "x11"},
         {"GTK_THEME", "Adwaita"},
         {"NO_AT_BRIDGE", "1"}});
    ASSERT_TRUE(m_driver.Start({VESTIBULE_DIALOG_DRIVER}, environment));
    std::string line;
    // The first page is shown before the window appears.
    ASSERT_TRUE(m_driver.WaitFor("page ", m_firstPage, 20s)) << "the dialog did not start";
    ASSERT_TRUE(m_driver.WaitFor("ready ", line, 20s)) << "the dialog did not appear";
    ASSERT_EQ(std::sscanf(line.c_str(), "ready xid=%lu x=%d y=%d", &m_window.xid, &m_window.x, &m_window.y), 3) << line;
    // Without a window manager the focus is given by hand. The first key after the keyboard's
    // mapping changes goes to the toolkit's keymap update, so a lone Shift goes first.
    Tool({"xdotool", "windowfocus", std::to_string(m_window.xid)});
    ASSERT_TRUE(Key("shift"));
    std::this_thread::sleep_for(100ms);
  }

  void TearDown() override {
    if (m_server.Display().empty()) return;
    EXPECT_EQ(m_driver.Stop(), 0) << "the dialog did not end cleanly";
    m_server.Stop();
  }

  bool Tool(std::vector<std::string> argv, std::string* output = nullptr) {
    std::string text;
    const int code = RunTool(std::move(argv), m_server.Environment(), text);
    if (output != nullptr) *output = text;
    return code == 0;
  }

  bool Key(const std::string& keys) { return Tool({"xdotool", "key", "--delay", "30", keys}); }

  // The next "page" line of the driver: the page shown and the tabs' pressed states.
  bool NextPage(int& page, std::string& tabs) {
    std::string line;
    if (!m_driver.WaitFor("page ", line, 20s)) return false;
    char states[16] = {};
    if (std::sscanf(line.c_str(), "page %d tabs %15s", &page, states) != 2) return false;
    tabs = states;
    return true;
  }

  bool WindowPosition(int& x, int& y) {
    std::string output;
    if (!Tool({"xdotool", "getwindowgeometry", std::to_string(m_window.xid)}, &output)) return false;
    const size_t at = output.find("Position: ");
    return at != std::string::npos && std::sscanf(output.c_str() + at, "Position: %d,%d", &x, &y) == 2;
  }

  // A screenshot of the whole screen, kept under build/test-artifacts/launcher/.
  std::string Screenshot(const std::string& name) {
    if (!VestibuleDisplayTest::ProgramOnPath("xwd") || !VestibuleDisplayTest::ProgramOnPath("convert")) return {};
    const std::string folder = VESTIBULE_ARTIFACT_DIR;
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1)) {
      ::mkdir(folder.substr(0, at).c_str(), 0755);
    }
    ::mkdir(folder.c_str(), 0755);
    const std::string xwd = folder + "/" + name + ".xwd";
    const std::string png = folder + "/" + name + ".png";
    if (!Tool({"xwd", "-root", "-silent", "-out", xwd})) return {};
    if (!Tool({"convert", "xwd:" + xwd, "png:" + png})) return {};
    ::remove(xwd.c_str());
    return png;
  }

  // The colour of a pixel of a screenshot as "r,g,b".
  std::string PixelOf(const std::string& png, int x, int y) {
    std::string output;
    if (!Tool({"convert", png, "-format", "%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                              "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                              "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                                              "}.b)]",
               "info:-"},
              &output)) {
      return {};
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
  }

  static std::string Rgb(Vestibule::LauncherColor c) {
    return std::to_string(Vestibule::LauncherRed(c)) + "," + std::to_string(Vestibule::LauncherGreen(c)) + "," +
           std::to_string(Vestibule::LauncherBlue(c));
  }

  XvfbServer m_server;
  ChildProcess m_driver;
  DriverWindow m_window;
  std::string m_firstPage;
};

TEST_F(DialogDisplayTest, CtrlTabWalksThePagesAndOneTabStaysPressed) {
  int page = -1;
  std::string tabs;
  EXPECT_EQ(m_firstPage, "page 0 tabs 100");
  struct Step {
    const char* keys;
    int page;
    const char* tabs;
  };
  const Step steps[] = {{"ctrl+Tab", 1, "010"},       {"ctrl+Tab", 2, "001"},       {"ctrl+Tab", 0, "100"},
                        {"ctrl+shift+Tab", 2, "001"}, {"ctrl+shift+Tab", 1, "010"}};
  for (const Step& step : steps) {
    ASSERT_TRUE(Key(step.keys)) << step.keys;
    ASSERT_TRUE(NextPage(page, tabs)) << "no page after " << step.keys;
    EXPECT_EQ(page, step.page) << step.keys;
    EXPECT_EQ(tabs, step.tabs) << step.keys;
  }
  // What the player sees: the pressed face on the Video tab only (each face is looked at left of its
  // text).
  const auto pressed = Vestibule::LoadLauncherBitmap(142);
  const auto languageNormal = Vestibule::LoadLauncherBitmap(138);
  const auto audioNormal = Vestibule::LoadLauncherBitmap(144);
  ASSERT_TRUE(pressed && languageNormal && audioNormal);
  std::string shot;
  const auto deadline = VestibuleDisplayTest::Clock::now() + 20s;
  do {
    shot = Screenshot("three-pages");
    if (shot.empty()) GTEST_SKIP() << "screenshots need the Debian packages x11-apps and imagemagick";
  } while (PixelOf(shot, m_window.x + 12, m_window.y + 170 + 30) != Rgb(pressed->At(12, 30)) &&
           VestibuleDisplayTest::Clock::now() < deadline);
  std::printf("screenshot of the dialog: %s\n", shot.c_str());
  EXPECT_EQ(PixelOf(shot, m_window.x + 12, m_window.y + 110 + 30), Rgb(languageNormal->At(12, 30)));
  EXPECT_EQ(PixelOf(shot, m_window.x + 12, m_window.y + 170 + 30), Rgb(pressed->At(12, 30)));
  EXPECT_EQ(PixelOf(shot, m_window.x + 12, m_window.y + 230 + 30), Rgb(audioNormal->At(12, 30)));
  // Ctrl+Alt+Tab is no page switch.
  ASSERT_TRUE(Key("ctrl+alt+Tab"));
  std::string line;
  EXPECT_FALSE(m_driver.WaitFor("page ", line, 500ms)) << line;
}

TEST_F(DialogDisplayTest, DraggingTheClientAreaMovesTheWindow) {
  int x = 0;
  int y = 0;
  ASSERT_TRUE(WindowPosition(x, y));
  // A point of the background: below the tabs, left of the pages.
  const int fromX = x + 100;
  const int fromY = y + 400;
  ASSERT_TRUE(Tool({"xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"}));
  for (int step = 1; step <= 10; ++step) {
    ASSERT_TRUE(Tool({"xdotool", "mousemove", std::to_string(fromX + 12 * step), std::to_string(fromY + 5 * step)}));
  }
  ASSERT_TRUE(Tool({"xdotool", "mouseup", "1"}));
  int movedX = 0;
  int movedY = 0;
  const auto deadline = VestibuleDisplayTest::Clock::now() + 20s;
  do {
    ASSERT_TRUE(WindowPosition(movedX, movedY));
  } while ((movedX != x + 120 || movedY != y + 50) && VestibuleDisplayTest::Clock::now() < deadline);
  EXPECT_EQ(movedX, x + 120);
  EXPECT_EQ(movedY, y + 50);
}

TEST_F(DialogDisplayTest, KeyColourPixelsAreOutsideTheWindowShape) {
  Display* display = XOpenDisplay(m_server.Display().c_str());
  ASSERT_NE(display, nullptr);
  auto inside = [&](int kind, int px, int py) {
    int count = 0;
    int ordering = 0;
    XRectangle* rects = XShapeGetRectangles(display, m_window.xid, kind, &count, &ordering);
    bool hit = false;
    for (int i = 0; i < count; ++i) {
      if (px >= rects[i].x && px < rects[i].x + rects[i].width && py >= rects[i].y && py < rects[i].y + rects[i].height) {
        hit = true;
      }
    }
    if (rects != nullptr) XFree(rects);
    return hit;
  };
  const auto background = Vestibule::LoadLauncherBitmap(162);
  ASSERT_NE(background, nullptr);
  ASSERT_EQ(background->At(0, 0), Vestibule::LauncherRgb(0, 255, 0));
  ASSERT_EQ(background->At(800, 5), Vestibule::LauncherRgb(0, 255, 0));
  for (int kind : {ShapeBounding, ShapeInput}) {
    EXPECT_FALSE(inside(kind, 0, 0)) << "kind " << kind;      // a keyed corner
    EXPECT_FALSE(inside(kind, 800, 5)) << "kind " << kind;    // the keyed notch
    EXPECT_TRUE(inside(kind, 422, 256)) << "kind " << kind;   // the page area
    EXPECT_TRUE(inside(kind, 100, 400)) << "kind " << kind;   // the background
  }
  XCloseDisplay(display);
  // On the screen the key colour shows nowhere: the root window is seen through the cut-out.
  const std::string shot = Screenshot("shape");
  if (shot.empty()) GTEST_SKIP() << "screenshots need the Debian packages x11-apps and imagemagick";
  EXPECT_NE(PixelOf(shot, m_window.x + 800, m_window.y + 5), "0,255,0");
  EXPECT_EQ(PixelOf(shot, m_window.x + 100, m_window.y + 400), Rgb(background->At(100, 400)));
}

}  // namespace
