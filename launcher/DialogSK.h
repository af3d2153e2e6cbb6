#pragma once
// The skinned dialog: a window drawn from a background bitmap instead of the system's look.
//
// The background is owned by the dialog and released when another replaces it or the dialog goes.
// Layout style 4 sizes the window to the bitmap, style 3 stretches the bitmap over the window.
// Pressing the left button on the client area drags the window (top-level windows only), and a
// colour key cuts the pixels of that colour out of the window's shape and its input region.
#include <cstdint>
#include <memory>
#include <vector>

#include "launcher/LauncherBitmap.h"
#include "launcher/LauncherWindow.h"

namespace Vestibule {

inline constexpr uint32_t kWsVisible = 0x10000000;

enum DialogLayoutStyle : int {
  kLayoutTile = 1,
  kLayoutCenter = 2,
  kLayoutStretch = 3,
  kLayoutResize = 4,
};

// The window's size for a layout style: the bitmap's under "resize" (when there is a bitmap),
// the window's own otherwise.
void DialogSizeForLayout(int style, const LauncherBitmap* background, int& width, int& height);

}  // namespace Vestibule

class CDialogSK : public CLauncherWnd {
 public:
  // Dialog end codes.
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;

  explicit CDialogSK(int templateId = 0, CLauncherWnd* parent = nullptr);
  ~CDialogSK() override;

  int GetTemplateId() const { return m_templateId; }
  // Creates the window from its template: a child of the parent given at construction, or a
  // top-level window of the given size when there is none. Runs OnInitDialog.
  bool CreateDialogWindow(const Vestibule::LauncherRect& rect);
  // Creates the top-level window, shows it and runs until EndDialog; returns the end code, or -1
  // when there is no display.
  int DoModal(const Vestibule::LauncherRect& rect);
  void EndDialog(int result);
  bool IsModalRunning() const { return m_modalLoop != nullptr; }

  // Loads a bitmap of the library's resources as the background; an identifier that cannot be
  // loaded leaves the window without one. The window is redrawn.
  void SetBackgroundBitmap(unsigned resourceId);
  const Vestibule::LauncherBitmap* GetBackgroundBitmap() const { return m_background.get(); }
  void SetLayoutStyle(int style);
  int GetLayoutStyle() const { return m_layoutStyle; }
  void EnableClientDrag(bool enable) { m_clientDrag = enable; }
  bool IsClientDragEnabled() const { return m_clientDrag; }
  // With enable, pixels of the colour are outside the window's shape; false when the window
  // system cannot shape windows (the window stays rectangular). Without enable the shape is removed.
  bool SetColorKey(Vestibule::LauncherColor colour, bool enable);
  bool HasColorKey() const { return m_colorKeyOn; }

  GtkWidget* GetChildContainer() const override { return m_container; }

  // The text colour for a control's label, as a dialog's colour handler answers; false for the
  // default colour.
  virtual bool GetControlTextColor(const CLauncherWnd& control, Vestibule::LauncherColor& colour) const;

 protected:
  // The window exists and its controls can be created.
  virtual bool OnInitDialog() { return true; }
  GtkWidget* CreateWidget() override;

 private:
  void ApplyLayout();
  void ApplyShape();
  static int OnDrawThunk(GtkWidget* widget, void* cairo, void* self);
  static int OnButtonPressThunk(GtkWidget* widget, void* event, void* self);
  static int OnKeyThunk(GtkWidget* widget, void* event, void* self);
  static void OnSetFocusThunk(GtkWidget* window, GtkWidget* focus, void* self);
  static int OnDeleteThunk(GtkWidget* widget, void* event, void* self);

  int m_templateId;
  CLauncherWnd* m_pTemplateParent;
  std::unique_ptr<Vestibule::LauncherBitmap> m_background;
  int m_layoutStyle = 0;
  bool m_clientDrag = true;
  bool m_colorKeyOn = false;
  Vestibule::LauncherColor m_colorKey = 0;
  GtkWidget* m_container = nullptr;
  struct _GMainLoop* m_modalLoop = nullptr;
  int m_modalResult = kIdCancel;
  CLauncherWnd* m_pInitialFocus = nullptr;
};
