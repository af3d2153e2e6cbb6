/*
 * Shows, as a state, the pose and timing of the state it was entered from. OnStateEntering stores
 * that state in the per-instance record, and the passes (Update, TopDownUpdate, PostUpdate, motion
 * extraction, Output) fetch it through GetSourceState and hand the work on. Without a source the
 * node gives the bind pose and reset timing. Each pass first sets its own flag bit, so a second
 * visit returns at once until the flags are cleared.
 */
#include "animation/blend/BlendSetupExitNode.h"

#include "animation/actor/ActorInstance.h"
#include "animation/blend/BlendSetupInstance.h"

namespace AnimKit {

void ExitNodeUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteObject(sourceState);
}

void ExitNodeUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  // The read order must match WriteFields: base fields, then the source. Without a buffer
  // sourceState keeps its value.
  BlendSetupObject* source = in.ReadObject();
  if (!in.HasBuffer()) {
    return;
  }
  // Only a sibling state can be the one it was entered from.
  const auto* self = static_cast<const BlendSetupNode*>(GetObject());
  auto* node = source && source->GetBaseType() == BlendSetupObject::BASETYPE_NODE ? static_cast<BlendSetupNode*>(source)
                                                                                   : nullptr;
  // A state under another parent, the node itself or an object that is no node gives null, and the
  // restored node then shows the bind pose.
  sourceState = node && node != self && self && node->GetParentNode() == self->GetParentNode() ? node : nullptr;
}

BlendSetupObject* BlendSetupExitNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendSetupExitNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

ExitNodeUniqueData* BlendSetupExitNode::Data(BlendSetupInstance* instance) const {
  return static_cast<ExitNodeUniqueData*>(instance->GetUniqueData(this));
}

void BlendSetupExitNode::UpdateUniqueData(BlendSetupInstance* instance) {
  // Only a missing record is made: SetUniqueData deletes the one in the slot, and the remembered
  // source would go with it.
  if (!instance->GetUniqueData(this) && GetObjectIndex() >= 0) {
    instance->SetUniqueData(new ExitNodeUniqueData(this));
  }
}

void BlendSetupExitNode::InitForInstance(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    m_outputPose.InitForActorInstance(actor);
  }
}

BlendSetupNode* BlendSetupExitNode::GetSourceState(BlendSetupInstance* instance) const {
  const ExitNodeUniqueData* d = Data(instance);
  // Null also when the record names this node itself; following it would lead each pass straight
  // back here.
  return d && d->sourceState != this ? d->sourceState : nullptr;
}

void BlendSetupExitNode::OnStateEntering(BlendSetupInstance* instance, BlendSetupNode* previousState, BlendSetupObject*) {
  // The record must exist before the source can be stored; an object index below 0 still leaves
  // none.
  UpdateUniqueData(instance);
  if (ExitNodeUniqueData* d = Data(instance)) {
    d->sourceState = previousState;
  }
}

void BlendSetupExitNode::Rewind(BlendSetupInstance* instance) {
  BlendSetupNode::Rewind(instance);
  if (ExitNodeUniqueData* d = Data(instance)) {
    d->sourceState = nullptr;
  }
}

void BlendSetupExitNode::ResetUniqueDataFlagsRecursive(BlendSetupInstance* instance, uint32_t mask) {
  instance->DisableObjectFlags(this, mask);
  BlendSetupNode* source = GetSourceState(instance);
  if (source && source->GetType() == TYPE_ID) {
    // Two exit nodes entered from each other would recurse for ever: only the bits here.
    instance->DisableObjectFlags(source, mask);
  } else if (source) {
    // The source must lose its bits too, or its next pass would find them set and do nothing.
    source->ResetUniqueDataFlagsRecursive(instance, mask);
  }
}

void BlendSetupExitNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  if (BlendSetupNode* source = GetSourceState(instance)) {
    source->Output(instance);
    source->CopyOutputPose(m_outputPose);
  } else {
    OutputBindPose(instance, m_outputPose);
  }
}

void BlendSetupExitNode::Update(BlendSetupInstance* instance, float timeDelta) {
  // The bit is set before the source runs. If A was entered from B and B from A, A calls B, B
  // calls A, and A returns here.
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (BlendSetupNode* source = GetSourceState(instance)) {
    source->Update(instance, timeDelta);
    if (own) {
      // Copied after the source's Update, so that this node reports the new timing.
      own->CopyTimingFrom(instance, source);
    }
  } else if (own) {
    own->ResetTiming();
  }
}

void BlendSetupExitNode::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  BlendSetupNode* source = GetSourceState(instance);
  if (!source) {
    return;
  }
  if (const NodeUniqueData* own = FindUniqueNodeData(instance)) {
    SyncChild(instance, this, source, *own);
  }
  source->TopDownUpdate(instance, timeDelta);
}

void BlendSetupExitNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  PostUpdateFrom(GetSourceState(instance), instance, timeDelta);
}

void BlendSetupExitNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  TakeMotionExtractionFrom(GetSourceState(instance), instance);
}

}  // namespace AnimKit
