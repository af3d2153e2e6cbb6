#pragma once
// ButtonPressBehaviour and ButtonReleaseBehaviour: on a listed action they press (release) a button,
// the target itself or its child at the action's path. "PressAction" ("ReleaseAction") takes an
// action and an optional path, from the descriptor or from the page's data.
#include "kiv/core/MapArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& ButtonPressBehaviourClassId();
const ClassID& ButtonReleaseBehaviourClassId();

// What both share: the map from action to widget path (empty: the target).
class ButtonActionBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using PathMap = KIV::MapArray<CObjectId, Text, CObjectIdLess>;

  ButtonActionBehaviour(const char* name, View* ownerView, bool press, const char* key);

  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void RegisterBindableProperties() override;
  // action [, widget path]; an action already listed keeps its first path.
  void AddEntry(const DataView::StringArray<128>& items);
  // Each comma-separated list of the model's text.
  bool OnEntryData(DataView::IModel* model);
  const PathMap& GetEntries() const { return m_paths; }

 private:
  PathMap m_paths;
  bool m_press;
  const char* m_key;
};

class ButtonPressBehaviour : public ButtonActionBehaviour {
 public:
  ButtonPressBehaviour(const char* name, View* ownerView) : ButtonActionBehaviour(name, ownerView, true, "PressAction") {}
  const ClassID& GetClassID() const override { return ButtonPressBehaviourClassId(); }
  static void RegisterProperties(CPropertiesRegister& r);
};

class ButtonReleaseBehaviour : public ButtonActionBehaviour {
 public:
  ButtonReleaseBehaviour(const char* name, View* ownerView)
      : ButtonActionBehaviour(name, ownerView, false, "ReleaseAction") {}
  const ClassID& GetClassID() const override { return ButtonReleaseBehaviourClassId(); }
  static void RegisterProperties(CPropertiesRegister& r);
};

}  // namespace Widgets
