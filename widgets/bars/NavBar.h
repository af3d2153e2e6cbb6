#pragma once
// NavBar: the button help of a page: up to six PC buttons ("PCBTN_back", "PCBTN_confirm",
// "PCBTN_extra1" to "PCBTN_extra4") that never take the pad focus, move aside when a text grows
// past its field, and turn their clicks into the button's response as a movie transition.
#include "genericlib/math/GMatrix.h"
#include "widgets/core/FastWidget.h"
#include "widgets/plugins/Plugin.h"

class CPropertiesRegister;

namespace Widgets {

class OldButton;

class NavBar : public Plugin {
 public:
  static constexpr int kButtonCount = 6;
  static const char* const kButtonNames[kButtonCount];

  NavBar(const char* name, View* ownerView);
  ~NavBar() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  void Refresh() override;
  void Update(float frameTime) override;
  int OnMovieEvent(const CObjectId& event) override;

  void HidePCButtons();
  // Moves each button whose text overflows its field, and every later one, left by the excess.
  void Realign();
  OldButton* GetButton(int i) const { return i >= 0 && i < kButtonCount ? m_buttons[i] : nullptr; }
  float GetOffsetX(int i) const { return m_offsets[i].m[3][0]; }
  bool IsRealignNeeded() const { return m_realignNeeded; }

  void SetDynamicRealignment(bool on) { m_dynamicRealignment = on; }
  static void RegisterProperties(CPropertiesRegister& r);

 private:
  class TextUpdatedBehaviour : public IBehaviourInterface {
   public:
    explicit TextUpdatedBehaviour(NavBar* owner) : m_pOwner(owner) {}
    void OnWidgetEvent(FastWidget*, const char*) override { m_pOwner->m_realignNeeded = true; }

   private:
    NavBar* m_pOwner;
  };

  void ShiftButtons(int from, float excess);
  void Unwatch();

  OldButton* m_buttons[kButtonCount] = {};
  KIV::GMatrix m_offsets[kButtonCount];
  bool m_dynamicRealignment = true;
  bool m_realignNeeded = true;
  TextUpdatedBehaviour m_textUpdated{this};
};

const ClassID& NavBarClassId();

}  // namespace Widgets
