#pragma once
// The launcher's window layer: a window object in the manner of the dialog classes the launcher was
// written for, drawn with GTK 3 when a display is open.
//
// A window keeps its own state (place, size, visibility, text, style, font); with a display its
// widget mirrors that state, without one the object still answers for it, so that what decides how
// the dialogs behave runs in tests with no display at all. Widgets are created only after
// OpenLauncherDisplay succeeded.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace Vestibule {

// True once GTK has a display (X11, from $DISPLAY). Tried once per process; without $DISPLAY it is
// never tried, so that a start without a display never waits for one.
bool OpenLauncherDisplay();
bool LauncherDisplayIsOpen();

// A 32-bit colour with red in the low byte, then green, then blue.
using LauncherColor = uint32_t;
constexpr LauncherColor LauncherRgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<LauncherColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr unsigned LauncherRed(LauncherColor c) { return c & 0xFF; }
constexpr unsigned LauncherGreen(LauncherColor c) { return (c >> 8) & 0xFF; }
constexpr unsigned LauncherBlue(LauncherColor c) { return (c >> 16) & 0xFF; }

struct LauncherRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  bool operator==(const LauncherRect&) const = default;
};

// A font: family, height in pixels, weight.
struct LauncherFont {
  std::string family = "Sans";
  int height = 12;
  bool bold = false;
};

// A key as the dialogs' key filters see it.
enum class LauncherKey { kOther, kTab, kControl, kShift, kReturn, kEscape };
struct LauncherKeyMessage {
  bool down = true;
  LauncherKey key = LauncherKey::kOther;
  bool control = false;
  bool shift = false;
  bool alt = false;
};

}  // namespace Vestibule

class CLauncherWnd {
 public:
  CLauncherWnd() = default;
  virtual ~CLauncherWnd();
  CLauncherWnd(const CLauncherWnd&) = delete;
  CLauncherWnd& operator=(const CLauncherWnd&) = delete;

  // Creates the window as a child of `parent` at `rect` (in the parent's client area). False when it
  // exists already or the parent has no window.
  bool Create(CLauncherWnd* parent, int controlId, const Vestibule::LauncherRect& rect, uint32_t style = 0,
              std::u16string_view text = {});
  void DestroyWindow();
  bool HasWindow() const { return m_created; }
  GtkWidget* GetWidget() const { return m_widget; }

  CLauncherWnd* GetParent() const { return m_pParent; }
  int GetDlgCtrlID() const { return m_controlId; }
  // The child with this control number, or null.
  CLauncherWnd* GetDlgItem(int controlId) const;
  const std::vector<CLauncherWnd*>& GetChildren() const { return m_children; }

  // Place and size in the parent's client area (on the screen for a top-level window).
  void MoveWindow(int x, int y, int width, int height);
  Vestibule::LauncherRect GetWindowRect() const { return m_rect; }
  // The window's top-left corner on the screen.
  void GetScreenPosition(int& x, int& y) const;
  void ShowWindow(bool show);
  bool IsWindowVisible() const { return m_visible; }

  void SetWindowText(std::u16string_view text);
  const std::u16string& GetWindowText() const { return m_text; }
  uint32_t GetStyle() const { return m_style; }
  void SetStyle(uint32_t style);
  void SetFont(const Vestibule::LauncherFont* font);
  const Vestibule::LauncherFont* GetFont() const { return m_pFont; }

  void Invalidate();
  void UpdateWindow();
  // Gives the window the keyboard focus; a container hands it to its first control that takes it.
  void SetFocus();
  bool HasFocus() const;
  // The window system moved the focus here: recorded, and OnSetFocus runs.
  void NoteFocus();
  // The window that holds the keyboard focus, or null.
  static CLauncherWnd* GetFocus();

  // Called with every key message for the focused window and then for each of its parents, until
  // one of them takes it (returns true).
  virtual bool PreTranslateMessage(const Vestibule::LauncherKeyMessage& message);
  // The keyboard focus arrived in this window.
  virtual void OnSetFocus() {}

  // The container that a child's widget goes into (dialogs only).
  virtual GtkWidget* GetChildContainer() const { return nullptr; }
  // The widget object behind a GTK widget, or null.
  static CLauncherWnd* FromWidget(GtkWidget* widget);
  // Hands a key message to the focused window's chain; true when one took it.
  static bool RouteKeyMessage(const Vestibule::LauncherKeyMessage& message);

 protected:
  // Builds the widget for a window being created; null for a window without a widget. Runs only
  // with an open display.
  virtual GtkWidget* CreateWidget() { return nullptr; }
  // The window's text, style or font changed, or the window was created: the widget follows.
  virtual void OnStateChanged() {}
  // Creates a window that has no parent window (dialogs).
  bool CreateTopLevel(const Vestibule::LauncherRect& rect);
  void SetWidget(GtkWidget* widget);
  void MarkCreated() { m_created = true; }

 private:
  void Detach();

  GtkWidget* m_widget = nullptr;
  CLauncherWnd* m_pParent = nullptr;
  std::vector<CLauncherWnd*> m_children;
  int m_controlId = 0;
  bool m_created = false;
  bool m_visible = false;
  Vestibule::LauncherRect m_rect;
  std::u16string m_text;
  uint32_t m_style = 0;
  const Vestibule::LauncherFont* m_pFont = nullptr;
  static CLauncherWnd* s_pFocus;
};
