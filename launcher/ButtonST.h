#pragma once
// The link button: an area over the parent's picture that opens a web address when clicked. It
// draws nothing of its own under transparent drawing, so only the parent's picture shows.
#include <string>
#include <string_view>

#include "launcher/LauncherWindow.h"

class CButtonST : public CLauncherWnd {
 public:
  // The longest address kept, in characters.
  static constexpr size_t kUrlMaxLength = 259;

  // Longer addresses are cut to kUrlMaxLength characters.
  void SetURL(std::u16string_view url);
  const std::u16string& GetURL() const { return m_url; }
  // The hand cursor over the button, as the system shows it over links.
  void SetHandCursor(bool hand);
  bool HasHandCursor() const { return m_handCursor; }
  void DrawTransparent(bool transparent);
  bool IsTransparent() const { return m_transparent; }
  void DrawBorder(bool border);
  bool HasBorder() const { return m_border; }

  // A click: the address goes to the desktop's open command.
  virtual void OnClicked();

 protected:
  GtkWidget* CreateWidget() override;
  void OnStateChanged() override;

 private:
  void ApplyCursor();

  std::u16string m_url;
  bool m_handCursor = false;
  bool m_transparent = false;
  bool m_border = true;
  bool m_pressed = false;
};
