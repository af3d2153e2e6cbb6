#pragma once
// The skinned push button: faces for the normal, pressed and hover states drawn from bitmaps, a
// mask bitmap that gives it its shape, and a text in one of three colours. The pressed state set
// by the owner (SetState) is kept and drawn with the pressed face: the main dialog marks the
// current tab with it.
#include <functional>
#include <memory>

#include "launcher/LauncherBitmap.h"
#include "launcher/LauncherWindow.h"

class CxSkinButton : public CLauncherWnd {
 public:
  enum class HorizontalAlign { kLeft, kCenter, kRight };
  enum class VerticalAlign { kCenter, kBottom };
  enum class Face { kNormal, kPressed, kHover };

  CxSkinButton();
  ~CxSkinButton() override;

  void SetTextColor(Vestibule::LauncherColor normal, Vestibule::LauncherColor hover, Vestibule::LauncherColor pressed);
  // The text rectangle moves right by x and up by y pixels.
  void SetTextOffset(int x, int y);
  void SetTextAlign(HorizontalAlign horizontal, VerticalAlign vertical);
  // Bitmap identifiers of the library; 0 for none. Disabled, focus, drawing mode, border and margin
  // are taken for the callers' sake: the launcher passes 0 for all of them. False when the normal
  // face cannot be loaded.
  bool SetSkin(unsigned normal, unsigned pressed, unsigned hover, unsigned disabled, unsigned focus, unsigned mask,
               int drawMode, int border, int margin);
  // The kept pressed state.
  void SetState(bool pressed);
  bool GetState() const { return m_keptPressed; }
  void SetClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }

  // What the button shows now.
  Face CurrentFace() const;
  Vestibule::LauncherColor CurrentTextColor() const;
  // The rectangle the text is laid out in, inside a button of the given size.
  Vestibule::LauncherRect TextRect(int width, int height) const;
  HorizontalAlign GetHorizontalAlign() const { return m_horizontal; }
  VerticalAlign GetVerticalAlign() const { return m_vertical; }

  // The mouse as the widget reports it; tests drive these too.
  void OnMouseEnter();
  void OnMouseLeave();
  void OnMouseDown();
  void OnMouseUp(bool inside);
  void OnClicked();

 protected:
  GtkWidget* CreateWidget() override;
  void OnStateChanged() override;

 private:
  void ApplyMask();
  const Vestibule::LauncherBitmap* FaceBitmap(Face face) const;
  static int OnDrawThunk(GtkWidget* widget, void* cairo, void* self);

  std::unique_ptr<Vestibule::LauncherBitmap> m_normal;
  std::unique_ptr<Vestibule::LauncherBitmap> m_pressed;
  std::unique_ptr<Vestibule::LauncherBitmap> m_hover;
  std::unique_ptr<Vestibule::LauncherBitmap> m_mask;
  Vestibule::LauncherColor m_textNormal = 0;
  Vestibule::LauncherColor m_textHover = 0;
  Vestibule::LauncherColor m_textPressed = 0;
  int m_offsetX = 0;
  int m_offsetY = 0;
  HorizontalAlign m_horizontal = HorizontalAlign::kCenter;
  VerticalAlign m_vertical = VerticalAlign::kCenter;
  bool m_keptPressed = false;
  bool m_hovering = false;
  bool m_mouseDown = false;
  std::function<void()> m_onClick;
};
