#pragma once
// MenuBar: the base of the menu bars, plug-ins that drive a row of buttons the page's movie already
// holds. It keeps the focused index (saved with the page as "MenuBar_LastFocusedObj") and, at
// "FRM_init" and whenever a watched button is shown or hidden, centres the visible buttons on the
// size clip "IMG_size" with a fixed spacing between them.
#include "kiv/core/GrowableArray.h"
#include "widgets/core/FastWidget.h"
#include "widgets/plugins/Plugin.h"

class CZL_ZPlacedObj;

namespace Widgets {

class Widget;

class MenuBar : public Plugin {
 public:
  static constexpr KIV::uint32 kMaxButtons = 9;
  // Stored indexes from this one up are no index.
  static constexpr KIV::uint32 kNoStoredIndex = 999;
  // The saved-state name that asks for the focused index to be kept, and the key it is kept under.
  static constexpr const char* kLastFocusedName = "LastFocusedObj";
  static constexpr const char* kLastFocusedKey = "MenuBar_LastFocusedObj";

  MenuBar(const char* name, View* ownerView);
  ~MenuBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  virtual KIV::uint32 GetFocusedIndex() const { return m_focusedIndex; }
  virtual void SetFocusedButton(KIV::uint32 index) { (void)index; }
  virtual void SetCircularNavigation(bool on) = 0;
  // The derived bar fills the row: each visible button's widget and the clip its width is read from.
  virtual void CollectVisibleButtons() {}
  // The number of buttons a focused index may address; a restored index must lie below it.
  virtual KIV::uint32 GetFocusableCount() const { return m_buttonCount; }

  void Refresh() override;
  void DeclareSavedState(ViewStateStore* store) override;
  void SaveState(ViewStateStore* store) override;
  void RestoreState(ViewStateStore* store) override;
  bool OnFrameLabel(const char* label) override;

  // ---- descriptor keys
  void SetDynamicAlignment(bool on) { m_dynamicAlignment = on; }
  void SetAlignmentSpacing(int spacing) { m_spacing = spacing; }
  // 0 is ignored.
  void SetNumOfButtons(KIV::uint32 count);
  KIV::uint32 GetNumOfButtons() const { return m_buttonCount; }
  static void RegisterProperties(CPropertiesRegister& r);

  // Centres the visible buttons on the size clip; nothing without a placed size clip, with dynamic
  // alignment off, or when no width can be measured.
  void Realign();
  Widget* GetSizeClip() const { return m_pSizeClip; }

 protected:
  // The row a derived bar fills in CollectVisibleButtons.
  void ClearRow();
  void AddToRow(FastWidget* button, CZL_ZPlacedObj* shape);
  // Told when a watched button is shown or hidden: the row is centred again.
  IBehaviourInterface* GetVisibilityBehaviour() { return &m_visibility; }
  void SetFocusedIndex(KIV::uint32 index) { m_focusedIndex = index; }

 private:
  class ButtonVisibilityBehaviour : public IBehaviourInterface {
   public:
    explicit ButtonVisibilityBehaviour(MenuBar* owner) : m_pOwner(owner) {}
    void OnWidgetEvent(FastWidget*, const char*) override { m_pOwner->Realign(); }

   private:
    MenuBar* m_pOwner;
  };

  KIV::uint32 m_focusedIndex = 0;
  int m_spacing = 10;
  bool m_dynamicAlignment = true;
  // The buttons whose clips move (their own x position carries the row offset) and the clips
  // whose widths are measured.
  KIV::CGrowableArray<FastWidget*> m_buttons;
  KIV::CGrowableArray<CZL_ZPlacedObj*> m_shapes;
  Widget* m_pSizeClip = nullptr;
  ButtonVisibilityBehaviour m_visibility{this};
  KIV::uint32 m_buttonCount = kMaxButtons;
};

const ClassID& MenuBarClassId();

}  // namespace Widgets
