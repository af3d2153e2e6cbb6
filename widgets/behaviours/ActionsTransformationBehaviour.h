#pragma once
// ActionsTransformationBehaviour: a page element's action transformer. Every action the element
// receives is looked up in its rules ("TransformAction"), and each output goes, in order, to the
// element itself ("" or "Default"), or to the behaviour, widget or view of the output's name; global
// events ("GlobalEventTransform") deliver their outputs the same way.
#include "widgets/behaviours/Behaviour.h"
#include "widgets/behaviours/PureActionTranformer.h"
#include "widgets/dataview/WrappedProperty.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& ActionsTransformationBehaviourClassId();

class ActionsTransformationBehaviour : public TBehaviour<UIElement>, public PureActionTranformerDelegate {
 public:
  using Parameters = DataView::StringArray<256>;

  ActionsTransformationBehaviour(const char* name, View* ownerView);

  const ClassID& GetClassID() const override { return ActionsTransformationBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  void OnOutputs(PureActionTranformer* transformer) override;

  // Descriptor keys, two parameters each (anything else is ignored): sources and outputs.
  void TransformAction(const Parameters& parameters);
  // Event path and outputs.
  void GlobalEventTransform(const Parameters& parameters);

  PureActionTranformer& GetTransformer() { return m_transformer; }

  static void RegisterProperties(CPropertiesRegister& r);

 private:
  PureActionTranformer m_transformer;
  // Actions in a row that this behaviour sent itself.
  int m_chain = 0;
};

}  // namespace Widgets
