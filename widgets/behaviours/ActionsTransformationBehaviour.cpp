/*
 * Feeds incoming actions and global events through one rule table and sends what comes out. An
 * action is looked up at once and its outputs are sent from HandleAction, while outputs announced
 * by the transformer arrive through the delegate call OnOutputs. Both paths first gather the
 * outputs in a local list and then send them, and the action path is limited against rules that
 * feed themselves.
 */
#include "widgets/behaviours/ActionsTransformationBehaviour.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/descriptors/PageFactory.h"

namespace Widgets {

const ClassID& ActionsTransformationBehaviourClassId() {
  static const ClassID s_id("ActionsTransformationBehaviour", &BehaviourClassId());
  return s_id;
}

ActionsTransformationBehaviour::ActionsTransformationBehaviour(const char* name, View* ownerView)
    : TBehaviour(name, ownerView) {
  // The delegate is set before the transformer is activated, so an event raised from then on has a
  // receiver.
  m_transformer.SetDelegate(this);
  m_transformer.SetActive(true);
}

namespace {
// Rules that map an action back onto themselves (A -> A, or A -> this behaviour's name) would
// otherwise deliver for ever: through the element's queue, or by calling back at once.
constexpr int kMaxChain = 16;
int s_nesting = 0;
}  // namespace

bool ActionsTransformationBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&,
                                                  const CObjectId& sender) {
  if (GetTarget(0) == nullptr) return false;
  // An action from another sender resets the run; the 17th in a row of its own is refused.
  // s_nesting, shared by the instances, catches deliveries that call back before the first one has
  // returned.
  m_chain = sender == GetElementId() ? m_chain + 1 : 0;
  if (m_chain > kMaxChain || s_nesting >= kMaxChain) return false;
  // The destructor lowers the count on each way out of the method.
  struct Nesting {
    Nesting() { ++s_nesting; }
    ~Nesting() { --s_nesting; }
  } nesting;
  PureActionTranformer::Outputs outputs;
  // Copied: a delivery may run descriptor code that adds rules.
  m_transformer.Lookup(action, sender, outputs);
  for (int i = 0; i < outputs.count; ++i) SendActionToNamedOrView(outputs.items[i].action, outputs.items[i].target.c_str());
  return false;
}

void ActionsTransformationBehaviour::OnOutputs(PureActionTranformer* transformer) {
  if (transformer == nullptr) return;
  PureActionTranformer::Outputs outputs;
  transformer->TakeOutputs(outputs);
  for (int i = 0; i < outputs.count; ++i) SendActionToNamedOrView(outputs.items[i].action, outputs.items[i].target.c_str());
}

void ActionsTransformationBehaviour::TransformAction(const Parameters& parameters) {
  if (parameters.Count() != 2) return;
  m_transformer.AddTransforms(parameters[0].c_str(), parameters[1].c_str());
}

void ActionsTransformationBehaviour::GlobalEventTransform(const Parameters& parameters) {
  if (parameters.Count() != 2) return;
  m_transformer.AddGlobalTransforms(parameters[0].c_str(), parameters[1].c_str());
}

void ActionsTransformationBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Functor = GSetPropretyFunctor1<ActionsTransformationBehaviour, Parameters>;
  const struct {
    const char* key;
    Functor::Setter setter;
  } keys[] = {
      {"TransformAction", &ActionsTransformationBehaviour::TransformAction},
      {"GlobalEventTransform", &ActionsTransformationBehaviour::GlobalEventTransform},
  };
  for (const auto& key : keys) {
    auto* functor = NewSetFunctor<Functor>(key.setter);
    if (functor != nullptr) {
      r.InsertProperty(ActionsTransformationBehaviourClassId().GetId(), key.key, functor, CPropertiesRegister::kNullValue);
    }
  }
}

}  // namespace Widgets
