/*
 * Runs the referenced node inside a nested blend setup instance and passes its pose, timing,
 * events and motion delta on as this node's own. The per-instance record owns the nested instance;
 * UpdateUniqueData and the node callbacks mark it stale, and Rebuild replaces it. The update
 * methods forward to the nested start node, each behind its own once-per-pass flag, and Update
 * must come first because it resets the nested flags. With no usable target, Output gives the bind
 * pose.
 */
#include "animation/blend/BlendSetupReferenceNode.h"

#include <cstring>
#include <functional>

#include "animation/actor/ActorInstance.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/mcore/Log.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;

// --- Record ------------------------------------------------------------------------------------

ReferenceNodeUniqueData::~ReferenceNodeUniqueData() { DestroyNested(); }

void ReferenceNodeUniqueData::DestroyNested() {
  delete nested;
  // Cleared because both Rebuild and the destructor come through here, and a second delete of the
  // same pointer must not happen.
  nested = nullptr;
}

void ReferenceNodeUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  // ReadFields discards this byte but must still read it, or the fields that follow in the stream
  // would be read one byte off.
  out.WriteByte(nested ? 1 : 0);
}

void ReferenceNodeUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  in.ReadByte();
  if (in.HasBuffer()) {
    needsRebuild = true;
    // An exclusion left from before the load would make Rebuild refuse a valid target.
    excludedNode = nullptr;
  }
}

// --- Node --------------------------------------------------------------------------------------

BlendSetupReferenceNode::BlendSetupReferenceNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumOutputPorts(1);
  // The port refers to the pose stored in the node, not in the instance record. Instances share
  // it, so a result has to be read before Output runs for another instance.
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendSetupReferenceNode::RegisterAttributes() {
  RegisterAttribute("Reference Node", "refNodeID", "The node to reference.", 22)->SetDefaultValue(CreateAttributeString(""));
}

BlendSetupObject* BlendSetupReferenceNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendSetupReferenceNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void BlendSetupReferenceNode::OnUpdateAttributes() { SetInfo(TextAttribute(this, ATTRIB_REFNODE)); }

void BlendSetupReferenceNode::InitForInstance(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    m_outputPose.InitForActorInstance(actor);
  }
}

ReferenceNodeUniqueData* BlendSetupReferenceNode::Data(BlendSetupInstance* instance) const {
  // The cast relies on UpdateUniqueData having created the record as this type. Callers check for
  // null.
  return static_cast<ReferenceNodeUniqueData*>(instance->GetUniqueData(this));
}

BlendSetupInstance* BlendSetupReferenceNode::GetNestedInstance(BlendSetupInstance* instance) const {
  const ReferenceNodeUniqueData* d = Data(instance);
  return d ? d->nested : nullptr;
}

BlendSetupNode* BlendSetupReferenceNode::NestedStart(BlendSetupInstance* instance) const {
  BlendSetupInstance* nested = GetNestedInstance(instance);
  return nested ? nested->GetStartNode() : nullptr;
}

bool BlendSetupReferenceNode::ContainsThisNode(BlendSetupNode* node) const {
  // Finds the cycle by name id: a state machine that holds this reference is refused as its
  // target, since evaluating it would evaluate this node again. A node without a name id can't be
  // found this way and gives false.
  return node && GetNameId() >= 0 && node->RecursiveFindNodeByNameId(GetNameId()) != nullptr;
}

void BlendSetupReferenceNode::Rebuild(BlendSetupInstance* instance, ReferenceNodeUniqueData& d) {
  if (!d.needsRebuild) {
    return;
  }
  // Cleared before the work, so a refused target isn't tried again in each Output;
  // UpdateUniqueData asks for the next attempt.
  d.needsRebuild = false;
  d.DestroyNested();
  BlendSetupNode* target = m_blendSetup ? m_blendSetup->FindNodeByName(TextAttribute(this, ATTRIB_REFNODE)) : nullptr;
  // A node being removed may still be found by its name, so it is filtered out here.
  if (target == d.excludedNode) {
    target = nullptr;
  }
  // A nested instance made by this node sets up the start node's siblings too, this node among
  // them when it sits deeper: there it is never evaluated and must not nest again (endlessly).
  bool insideOwnNested = false;
  // The whole outer chain is walked, which also covers references that nest in each other. If R1
  // makes instance N1 and R2 inside it makes N2, then R1 inside N2 checks N2 (excludes R2), then
  // N1 (excludes R1), and stops.
  for (const BlendSetupInstance* i = instance; i && !insideOwnNested; i = i->GetOuterInstance()) {
    insideOwnNested = i->GetExcludedNode() == this;
  }
  if (target && !insideOwnNested && !ContainsThisNode(target)) {
    BlendSetupInstance::StartInfo start;
    start.startNode = target;
    // The nested instance shares the actor instance and motion set of its outer one. These two
    // links are what the loop above reads when a reference inside the nested instance is built.
    start.outerInstance = instance;
    start.excludedNode = this;
    d.nested = BlendSetupInstance::Create(m_blendSetup, instance->GetActorInstance(), instance->GetMotionSet(), &start);
  }
  // The exclusion holds for one rebuild, so no pointer to a removed node stays behind.
  d.excludedNode = nullptr;
}

void BlendSetupReferenceNode::UpdateUniqueData(BlendSetupInstance* instance) {
  ReferenceNodeUniqueData* d = instance->FindOrCreateUniqueData<ReferenceNodeUniqueData>(this);
  if (!d) {
    return;
  }
  BlendSetupNode* target = m_blendSetup ? m_blendSetup->FindNodeByName(TextAttribute(this, ATTRIB_REFNODE)) : nullptr;
  // Without a nested instance a build is tried at each call, so a target that has become usable is
  // picked up. A nested instance that still starts at the target is kept, along with its playback
  // state.
  if (!d->nested) {
    d->needsRebuild = true;
  } else if (d->nested->GetStartNode() != target) {
    d->needsRebuild = true;
    // False for a null target, so the warning can read the target's name.
    if (ContainsThisNode(target)) {
      LogWarning("BlendSetupReferenceNode::UpdateUniqueData() - The source node '%s' that is set in Reference node '%s' "
                 "isn't safe to use as it would result in infinite recursion!",
                 target->GetName(), GetName());
    }
  }
  Rebuild(instance, *d);
}

namespace {

// The manager's instances of a blend setup; rebuilding may create and destroy nested instances,
// so the list is copied and each entry checked again before use.
void ForEachInstance(BlendSetup* setup, const std::function<void(BlendSetupInstance*)>& action) {
  BlendSetupManager* manager = GetBlendSetupManager();
  if (!manager) {
    return;
  }
  Array<BlendSetupInstance*> instances(552);
  for (uint32_t i = 0; i < manager->GetNumInstances(); ++i) {
    instances.Add(manager->GetInstance(i));
  }
  for (BlendSetupInstance* instance : instances) {
    bool listed = false;
    for (uint32_t i = 0; i < manager->GetNumInstances() && !listed; ++i) {
      listed = manager->GetInstance(i) == instance;
    }
    // The pointer may belong to an instance destroyed by an earlier action, so it is compared with
    // the current list before it is dereferenced.
    if (listed && instance->GetBlendSetup() == setup) {
      action(instance);
    }
  }
}

}  // namespace

void BlendSetupReferenceNode::OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  BlendSetupNode::OnCreatedNode(blendSetup, node);
  if (!node || std::strcmp(node->GetName(), TextAttribute(this, ATTRIB_REFNODE)) != 0) {
    return;
  }
  ForEachInstance(m_blendSetup, [this](BlendSetupInstance* instance) {
    if (ReferenceNodeUniqueData* d = Data(instance)) {
      // Set by hand because UpdateUniqueData alone would keep a nested instance whose start node
      // looks unchanged.
      d->needsRebuild = true;
      UpdateUniqueData(instance);
    }
  });
}

void BlendSetupReferenceNode::OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  BlendSetupNode::OnRemoveNode(blendSetup, node);
  if (!node || std::strcmp(node->GetName(), TextAttribute(this, ATTRIB_REFNODE)) != 0) {
    return;
  }
  ForEachInstance(m_blendSetup, [this, node](BlendSetupInstance* instance) {
    ReferenceNodeUniqueData* d = Data(instance);
    if (d && d->nested) {
      // Both fields must be set before the call: the flag forces the rebuild although the start
      // node still matches the name, and the exclusion keeps Rebuild from choosing the same node
      // again.
      d->excludedNode = node;
      d->needsRebuild = true;
      UpdateUniqueData(instance);
    }
  });
}

void BlendSetupReferenceNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  ReferenceNodeUniqueData* d = Data(instance);
  if (d) {
    // Handles a record marked stale since the last UpdateUniqueData, such as one just loaded.
    Rebuild(instance, *d);
  }
  if (!d || !d->nested) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  d->nested->Evaluate();
  m_outputPose = d->nested->GetOutputPose();
}

void BlendSetupReferenceNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  ReferenceNodeUniqueData* d = Data(instance);
  BlendSetupNode* start = NestedStart(instance);
  if (!d) {
    return;
  }
  if (!start) {
    // Without a target there is no timing to mirror, so values from an earlier one must not
    // linger.
    d->ResetTiming();
    return;
  }
  // The nested nodes keep their own once-per-pass flags. Left set from the previous pass, they
  // would make the calls below, and later TopDownUpdate and PostUpdate, return at once.
  start->ResetUniqueDataFlagsRecursive(d->nested, 0xFFFFFFFFu);
  start->Update(d->nested, timeDelta);
  if (const NodeUniqueData* from = start->FindUniqueNodeData(d->nested)) {
    // Lets nodes that read this node's record see the target's timing. It must follow the nested
    // Update, or the values would be one pass old.
    d->CopyTimingFrom(*from);
  }
}

void BlendSetupReferenceNode::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  if (BlendSetupNode* start = NestedStart(instance)) {
    start->TopDownUpdate(GetNestedInstance(instance), timeDelta);
  }
}

void BlendSetupReferenceNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (own) {
    // Cleared before the target is looked up, so events from the last pass aren't reported again
    // when there is none.
    own->GetEventBuffer().Clear();
  }
  BlendSetupNode* start = NestedStart(instance);
  if (!start) {
    return;
  }
  BlendSetupInstance* nested = GetNestedInstance(instance);
  start->PostUpdate(nested, timeDelta);
  const NodeUniqueData* from = start->FindUniqueNodeData(nested);
  if (own && from) {
    own->GetEventBuffer() = from->GetEventBuffer();
  }
}

void BlendSetupReferenceNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  BlendSetupNode* start = NestedStart(instance);
  const NodeUniqueData* from = nullptr;
  if (start) {
    start->UpdateMotionExtractionDelta(GetNestedInstance(instance));
    from = start->FindUniqueNodeData(GetNestedInstance(instance));
  }
  if (own) {
    // Written even without a target, so that an old delta doesn't keep moving the actor.
    own->SetTrajectoryDelta(from ? from->GetTrajectoryDelta() : Transform());
  }
}

void BlendSetupReferenceNode::SetCurrentPlayTime(BlendSetupInstance* instance, float seconds) {
  if (BlendSetupNode* start = NestedStart(instance)) {
    start->SetCurrentPlayTime(GetNestedInstance(instance), seconds);
  }
  // The own record is set as well, so both agree before the next Update copies the timing over.
  if (NodeUniqueData* own = FindUniqueNodeData(instance)) {
    own->SetCurrentPlayTime(seconds);
  }
}

void BlendSetupReferenceNode::SetPlaySpeed(BlendSetupInstance* instance, float factor) {
  if (BlendSetupNode* start = NestedStart(instance)) {
    start->SetPlaySpeed(GetNestedInstance(instance), factor);
  }
  if (NodeUniqueData* own = FindUniqueNodeData(instance)) {
    own->SetPlaySpeed(factor);
  }
}

void BlendSetupReferenceNode::Rewind(BlendSetupInstance* instance) {
  if (BlendSetupNode* start = NestedStart(instance)) {
    // The own record isn't touched here; it takes over the rewound timing at the next Update.
    start->Rewind(GetNestedInstance(instance));
  }
}

}  // namespace AnimKit
