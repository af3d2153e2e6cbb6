#pragma once
// A check box that paints no background: its box and its text lie over the dialog's background.
// The text colour is the parent dialog's answer for the control.
#include "launcher/LauncherWindow.h"

class CTransparentCheckBox : public CLauncherWnd {
 public:
  CTransparentCheckBox() = default;
  ~CTransparentCheckBox() override;

  void SetCheck(bool checked);
  bool GetCheck() const { return m_checked; }

 protected:
  GtkWidget* CreateWidget() override;
  void OnStateChanged() override;

 private:
  bool m_checked = false;
  bool m_updating = false;
  struct _GtkCssProvider* m_style = nullptr;  // the box's look: no background, the parent's colour
};
