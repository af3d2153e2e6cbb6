#pragma once
// StaticMenuBarView: the view of a fixed menu bar. It turns the bar's focus and selection into
// controller actions ("MenuBarItemSelected", the "OnFocusChangedAction" list, the selectable flag of
// the focused button) and passes the focused button's description on.
#include <string>
#include <vector>

#include "genericlib/IObject.h"
#include "widgets/views/View.h"

namespace Widgets {

class StaticMenuBar;

class StaticMenuBarView : public View, public IObject {
 public:
  StaticMenuBarView(CZL_ZFlashFile* file, const char* name, View* parent);
  ~StaticMenuBarView() override;

  const ClassID& GetClassID() const override;
  static const ClassID& StaticClassId();

  void Refresh() override;
  void Update(float dt) override;
  const KIV::GVariant& OnMovieAction(const CObjectId& action, const KIV::GVariant& value) override;
  int OnMovieEvent(const KIV::CObjectId& event) override;
  void OnFocusChanged(const ZNavigationFocus* focus) override;
  // The bar's description notification (kind 0, the text entry).
  void OnNotifyPointer(IObject* source, int kind, const void* text) override;

  StaticMenuBar* GetMenuBar() const { return m_pMenuBar; }
  bool IsDescriptionPending() const { return m_descriptionPending; }

  // ---- descriptor keys
  void SetMenuBarName(const Text& name) { m_menuBarName = name.c_str(); }
  void AddFocusChangedAction(const Text& action) { m_focusActions.emplace_back(action.c_str()); }
  void SetRequestFocus(bool on) { m_requestFocus = on; }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  void SendDescription(const TextLib::TextEntry& text);

  std::string m_menuBarName;
  StaticMenuBar* m_pMenuBar = nullptr;
  std::vector<std::string> m_focusActions;
  bool m_requestFocus = true;
  bool m_descriptionPending = false;
};

const ClassID& StaticMenuBarViewClassId();

}  // namespace Widgets
