/*
 * Stands in for another state's pose from inside a state. Each pass asks FindSource anew for the
 * state machine's current state and forwards the call to it, then takes over that state's pose,
 * timing, events or motion extraction. Nothing about the source is stored, so a change of state
 * takes effect in the next pass that runs. Without a source the pose is the bind pose and the
 * timing is reset.
 */
#include "animation/blend/BlendTreePassThroughNode.h"

#include "animation/actor/ActorInstance.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupStateMachine.h"
#include "animation/blend/BlendSetupUniqueData.h"

namespace AnimKit {

BlendTreePassThroughNode::BlendTreePassThroughNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

BlendSetupObject* BlendTreePassThroughNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreePassThroughNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void BlendTreePassThroughNode::InitForInstance(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    // The pose gets its size from the actor instance; without one it is left as it is.
    m_outputPose.InitForActorInstance(actor);
  }
}

BlendSetupNode* BlendTreePassThroughNode::FindSource(BlendSetupInstance* instance) const {
  // Two levels up are expected: the node's parent is the state, and the state's parent the
  // machine. Any other nesting gives no source.
  BlendSetupNode* state = GetParentNode();
  BlendSetupNode* machine = state ? state->GetParentNode() : nullptr;
  if (!machine || machine->GetType() != BlendSetupStateMachine::TYPE_ID) {
    return nullptr;
  }
  BlendSetupNode* current = static_cast<BlendSetupStateMachine*>(machine)->GetCurrentState(instance);
  // With the node in state B, a transition from A finds A while A is still current. Once B is
  // current the result is null, because forwarding to B would lead back into the state that
  // contains this node.
  return current && current != state ? current : nullptr;
}

void BlendTreePassThroughNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  if (BlendSetupNode* source = FindSource(instance)) {
    // The source has to produce its pose before the copy, or the copy would be of an earlier one.
    source->Output(instance);
    source->CopyOutputPose(m_outputPose);
  } else {
    OutputBindPose(instance, m_outputPose);
  }
}

void BlendTreePassThroughNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (BlendSetupNode* source = FindSource(instance)) {
    source->Update(instance, timeDelta);
    // The source is updated even when this node has no record to keep the timing in.
    if (own) {
      own->CopyTimingFrom(instance, source);
    }
  } else if (own) {
    own->ResetTiming();
  }
}

void BlendTreePassThroughNode::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  if (BlendSetupNode* source = FindSource(instance)) {
    source->TopDownUpdate(instance, timeDelta);
  }
}

void BlendTreePassThroughNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  PostUpdateFrom(FindSource(instance), instance, timeDelta);
}

void BlendTreePassThroughNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  TakeMotionExtractionFrom(FindSource(instance), instance);
}

}  // namespace AnimKit
