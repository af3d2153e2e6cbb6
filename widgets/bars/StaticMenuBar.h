#pragma once
// StaticMenuBar: a menu bar over up to nine buttons of the page's movie, "BTN_icon_00" to
// "BTN_icon_08", each with an optional disabled twin "BTN_icon_NN_dis". The focused button's long
// description goes to the navigation bar's scrolling text (its observers hear it: kind 0, the text),
// the confirm prompt shows only for a button that is neither locked nor disabled, and each button's
// balloon takes its description.
#include "genericlib/IObject.h"
#include "widgets/bars/MenuBar.h"

namespace Widgets {

class OldButton;

class StaticMenuBar : public MenuBar, public IObject {
 public:
  static constexpr int kNoRequest = -1;
  // The observer notification of a new description; its argument is the text entry shown.
  static constexpr int kDescriptionChanged = 0;

  StaticMenuBar(const char* name, View* ownerView);
  ~StaticMenuBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void SetFocusedButton(KIV::uint32 index) override;
  void SetCircularNavigation(bool on) override;
  void CollectVisibleButtons() override;
  // The enabled button of the index when visible, else its visible disabled twin, else null.
  OldButton* GetVisibleButton(KIV::uint32 index) const;
  KIV::uint32 GetButtonCount() const { return static_cast<KIV::uint32>(m_enabled.Count()); }
  KIV::uint32 GetFocusableCount() const override { return GetButtonCount(); }
  OldButton* GetEnabledButton(int index) const { return index >= 0 && index < m_enabled.Count() ? m_enabled[index] : nullptr; }
  OldButton* GetDisabledButton(int index) const {
    return index >= 0 && index < m_disabled.Count() ? m_disabled[index] : nullptr;
  }

  void Refresh() override;
  void RestoreState(ViewStateStore* store) override;
  void OnFocusChanged(const ZNavigationFocus* focus) override;
  void Update(float frameTime) override;
  // "FocusedButton": an unsigned value from the data context focuses that button.
  void RegisterBindableProperties() override;

  // ---- descriptor keys
  void SetRequestedFocus(KIV::uint32 index) { m_requestedFocus = static_cast<int>(index); }
  int GetRequestedFocus() const { return m_requestedFocus; }
  void SetManagePressInput(bool on) { m_managePressInput = on; }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  void ShowLongDescription(OldButton* button);
  void UpdateConfirmPrompt(OldButton* button);
  void ClearFocusRequests();
  // The plug-in "NavBar" of the view "NavBarView", found from the owner view's root each time.
  Plugin* FindNavBar() const;
  bool IsNavigationDisabled() const;
  bool OnFocusedButtonData(DataView::IModel* model);

  KIV::CGrowableArray<OldButton*> m_enabled;
  KIV::CGrowableArray<OldButton*> m_disabled;
  int m_requestedFocus = kNoRequest;
  bool m_managePressInput = false;
  bool m_circular = false;
  bool m_circularSet = false;
};

const ClassID& StaticMenuBarClassId();

}  // namespace Widgets
