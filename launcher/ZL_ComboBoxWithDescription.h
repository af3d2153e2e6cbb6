#pragma once
// A drop-down list that, when it takes the keyboard focus, shows its description in another window
// (the page's description label).
#include <string>
#include <vector>

#include "launcher/LauncherWindow.h"

class CZL_ComboBoxWithDescription : public CLauncherWnd {
 public:
  CZL_ComboBoxWithDescription() = default;
  ~CZL_ComboBoxWithDescription() override;

  void SetDescriptionTarget(CLauncherWnd* target) { m_pDescriptionTarget = target; }
  CLauncherWnd* GetDescriptionTarget() const { return m_pDescriptionTarget; }
  void SetDescription(std::u16string_view description) { m_description = std::u16string(description); }
  const std::u16string& GetDescription() const { return m_description; }

  // The list.
  int AddString(std::u16string_view text);
  void ResetContent();
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  int GetCurSel() const { return m_selection; }
  // -1 clears the selection; false for an index out of range.
  bool SetCurSel(int index);
  std::u16string GetLBText(int index) const;

  void OnSetFocus() override;

 protected:
  GtkWidget* CreateWidget() override;

 private:
  CLauncherWnd* m_pDescriptionTarget = nullptr;
  std::u16string m_description;
  std::vector<std::u16string> m_entries;
  int m_selection = -1;
  bool m_updating = false;
};
