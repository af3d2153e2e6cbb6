#pragma once
// TooltipValuesBehaviour: carries the values a tooltip is placed by ("CoefX", "CoefY", "TargetObject",
// "RootHierarchy"), which other elements and bindings read by name; it reacts to no action.
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& TooltipValuesBehaviourClassId();

class TooltipValuesBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;

  TooltipValuesBehaviour(const char* name, View* ownerView);
  ~TooltipValuesBehaviour() override;

  const ClassID& GetClassID() const override { return TooltipValuesBehaviourClassId(); }
  bool HandleAction(const CObjectId&, const KIV::GVariant&, const CObjectId&) override { return false; }
  // Descriptor keys: the four values.
  static void RegisterProperties(CPropertiesRegister& r);

  DataView::UIProperty<float> coefX{"CoefX", 1.0f};
  DataView::UIProperty<float> coefY{"CoefY", 1.0f};
  DataView::UIProperty<Text> targetObject{"TargetObject"};
  DataView::UIProperty<Text> rootHierarchy{"RootHierarchy"};
};

}  // namespace Widgets
