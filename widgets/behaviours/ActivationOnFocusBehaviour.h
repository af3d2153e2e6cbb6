#pragma once
// ActivationOnFocusBehaviour: keeps behaviours enabled only while a button holds the pad focus.
// "AddBehaviourManaged" names a behaviour below the target ("this": the target is the button), or
// a button path and a behaviour; each focus change of the view and each refresh sets their
// "Enabled" to the button's focus.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& ActivationOnFocusBehaviourClassId();

class ActivationOnFocusBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using Parameters = DataView::StringArray<64>;
  using NameList = KIV::CGrowableArray<Text>;

  ActivationOnFocusBehaviour(const char* name, View* ownerView);
  ~ActivationOnFocusBehaviour() override;

  const ClassID& GetClassID() const override { return ActivationOnFocusBehaviourClassId(); }
  // "INIT" (the target's clip is set up, or the view refreshed): the managed behaviours start from
  // the current focus. Always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void OnFocusChanged(const ZNavigationFocus* focus) override;
  void Refresh() override;

  // behaviour, or button path and behaviour.
  void AddBehaviourManaged(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);
  // Sets every managed behaviour from its button's focus.
  void ApplyFocus();

  const KIV::MapArray<Text, NameList>& GetManaged() const { return m_managed; }

 private:
  KIV::MapArray<Text, NameList> m_managed;
  void OnAddText(Text text);

  DataView::UIProperty<Text> m_addProperty{"AddBehaviourManaged"};
};

}  // namespace Widgets
