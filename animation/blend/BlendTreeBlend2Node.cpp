/*
 * Mixes two input poses by a weight, over the whole pose or just the nodes of a mask, with an
 * additive mode as a choice. Each pass asks FindBlendNodes() which inputs count: nodeA leads the
 * timing and nodeB joins in by the pick's weight. The record of each instance holds the mask
 * indices, the kept pick and the last sync master, while the output pose sits in the node itself.
 * Attribute changes only mark the mask as dirty; ResolveMask() rebuilds it at the next Output or
 * UpdateUniqueData.
 */
#include "animation/blend/BlendTreeBlend2Node.h"

#include <cmath>
#include <string>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/blend/BlendSetupNodeConnection.h"

namespace AnimKit {
using namespace MCore;

namespace {
// A weight below the low bound counts as 0 and one from the high bound up counts as 1, so without
// a mask just one input has to be evaluated at either end.
constexpr float kBlend2Low = 0.000001f;
constexpr float kBlend2High = 0.999999f;
}  // namespace

void Blend2UniqueData::WriteFields(UniqueDataWriter& out) const {
  // Adds 5 bytes to the node fields: 4 for the index of the master and 1 for the flag.
  NodeUniqueData::WriteFields(out);
  out.WriteObject(lastMaster);
  out.WriteByte(maskDirty ? 1 : 0);
}

void Blend2UniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  // Both values are read even when there is no buffer, so that the size reported by Load matches
  // that of Save.
  BlendSetupObject* master = in.ReadObject();
  const bool dirty = in.ReadByte() != 0;
  if (in.HasBuffer()) {
    // A master that is no longer a node of the setup is dropped.
    lastMaster = master && master->GetBaseType() == BlendSetupObject::BASETYPE_NODE ? static_cast<BlendSetupNode*>(master)
                                                                                     : nullptr;
    // The mask indices are resolved again against the actor rather than trusted from the save.
    (void)dirty;
    maskDirty = true;
    kept.kept = false;
  }
}

BlendTreeBlend2Node::BlendTreeBlend2Node(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(3);
  SetInputPort("Pose 1", INPUTPORT_POSE_A, AttributePose::TYPE_ID_VALUE, INPUTPORT_POSE_A);
  SetInputPort("Pose 2", INPUTPORT_POSE_B, AttributePose::TYPE_ID_VALUE, INPUTPORT_POSE_B);
  SetInputPortAsNumber("Weight", INPUTPORT_WEIGHT, INPUTPORT_WEIGHT);
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeBlend2Node::RegisterAttributes() {
  RegisterSyncAttribute();
  RegisterEventFilterAttribute();
  RegisterAttribute("Mask", "mask", "The mask to apply on the Pose 1 input port.", 12)
      ->SetDefaultValue(new AttributeNodeMask());
  RegisterAttribute("Additive Blend", "additive", "Additive blending?", 5)->SetDefaultValue(CreateAttributeBool(false));
}

BlendSetupObject* BlendTreeBlend2Node::CreateNew(BlendSetup* blendSetup) {
  // The constructor above sets up just the ports, so the attribute values are made here. Code that
  // reads attributes checks their number first, as a node may not have them yet.
  auto* node = new BlendTreeBlend2Node(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

bool BlendTreeBlend2Node::ConvertAttribute(int32_t index, const Attribute* attribute, const char* internalName) {
  // Takes over one attribute only: a bool named syncMotions that comes with index -1. True becomes
  // sync mode 1 and false becomes 0, the mode TopDownUpdate treats as unsynced. Anything else
  // returns false and changes nothing.
  if (index != -1 || !attribute || !internalName || std::string(internalName) != "syncMotions" ||
      attribute->GetType() != AttributeBool::TYPE_ID_VALUE || GetNumAttributeValues() <= ATTRIB_SYNC) {
    return false;
  }
  static_cast<AttributeInt32*>(GetAttribute(ATTRIB_SYNC))
      ->SetValue(static_cast<const AttributeBool*>(attribute)->GetValue() ? 1 : 0);
  return true;
}

void BlendTreeBlend2Node::OnUpdateAttributes() {
  BlendSetupManager* manager = GetBlendSetupManager();
  if (!manager) {
    return;
  }
  // One node serves all instances of its blend setup, so a changed mask has to be marked in each
  // of their records. The indices stay as they were until ResolveMask() runs.
  for (uint32_t i = 0; i < manager->GetNumInstances(); ++i) {
    BlendSetupInstance* instance = manager->GetInstance(i);
    if (instance->GetBlendSetup() != GetBlendSetup()) {
      continue;
    }
    if (Blend2UniqueData* data = Data(instance)) {
      data->maskDirty = true;
    }
  }
}

Blend2UniqueData* BlendTreeBlend2Node::Data(BlendSetupInstance* instance) const {
  return static_cast<Blend2UniqueData*>(instance->GetUniqueData(this));
}

uint32_t BlendTreeBlend2Node::GetIntAttribute(uint32_t index) const {
  const float v = index < GetNumAttributeValues() ? GetAttributeAsFloat(GetAttribute(index)) : 0.0f;
  // The test comes before the cast because NaN, infinity or a value such as -1 has no defined
  // result as an unsigned integer; they give 0. Fractions are cut off, so 2.9 gives 2.
  return std::isfinite(v) && v > 0.0f ? static_cast<uint32_t>(v) : 0u;
}

bool BlendTreeBlend2Node::IsAdditive() const { return GetIntAttribute(ATTRIB_ADDITIVE) != 0; }

BlendSetupNode* BlendTreeBlend2Node::SourceAt(uint32_t port) const {
  const BlendSetupNodeConnection* c = FindConnectionAtInputPort(port);
  return c ? c->GetSourceNode() : nullptr;
}

const Pose* BlendTreeBlend2Node::PoseAt(uint32_t port) const {
  const Attribute* a = GetInputValue(port);
  // Null when the port has no value or holds something other than a pose, so callers must test the
  // result.
  return a && a->GetType() == AttributePose::TYPE_ID_VALUE ? static_cast<const AttributePose*>(a)->GetValue() : nullptr;
}

float BlendTreeBlend2Node::ReadWeight() const {
  // Without a connection the weight is 0, which selects Pose 1 when both poses are connected.
  if (!HasConnectionAtInputPort(INPUTPORT_WEIGHT)) {
    return 0.0f;
  }
  const float w = GetInputNumberAsFloat(INPUTPORT_WEIGHT);
  // NaN needs its own test, since both comparisons of the clamp are false for it and it would pass
  // through. Infinity also ends up as 0, not as 1.
  if (!std::isfinite(w)) {
    return 0.0f;
  }
  return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

BlendTreeBlend2Node::Pick BlendTreeBlend2Node::FindBlendNodes(BlendSetupInstance* instance) const {
  const float w0 = ReadWeight();
  Blend2UniqueData* data = Data(instance);
  const bool masked = data && data->maskNodeIndices.GetLength() > 0;
  // Without a record there is nowhere to keep a pick, so it is worked out on the spot, as if there
  // were no mask.
  if (!data) {
    return PickFor(w0, masked);
  }
  // The pick is made from the connections, the weight and the mask's use alone.
  return data->kept.Get(GetInputStamp(), w0, masked, [&] { return PickFor(w0, masked); });
}

BlendTreeBlend2Node::Pick BlendTreeBlend2Node::PickFor(float w0, bool masked) const {
  Pick pick;
  BlendSetupNode* p1 = SourceAt(INPUTPORT_POSE_A);
  BlendSetupNode* p2 = SourceAt(INPUTPORT_POSE_B);
  if (!p1 && !p2) {
    return pick;
  }
  // A lone input becomes nodeA whichever port it is on, and the weight read from the port is not
  // stored. portA tells Output where to find its pose.
  if (!p1 || !p2) {
    pick.nodeA = p1 ? p1 : p2;
    pick.portA = p1 ? INPUTPORT_POSE_A : INPUTPORT_POSE_B;
    return pick;
  }
  // A mask needs both inputs at any weight, because the nodes outside it come from Pose 1 even at
  // weight 1. Without a mask, 0.3 picks both inputs with weight 0.3, 0 picks Pose 1 alone and 1
  // picks Pose 2 alone.
  if (masked || (w0 >= kBlend2Low && w0 < kBlend2High)) {
    pick = Pick{p1, p2, INPUTPORT_POSE_A, INPUTPORT_POSE_B, w0};
  } else if (w0 < kBlend2Low) {
    pick = Pick{p1, nullptr, INPUTPORT_POSE_A, INPUTPORT_POSE_B, w0};
  } else {
    // Pose 2 takes the place of nodeA here. The stored weight is 0 because nodeA is given 1 -
    // weight in TopDownUpdate, which then comes to the full share.
    pick = Pick{p2, nullptr, INPUTPORT_POSE_B, INPUTPORT_POSE_B, 0.0f};
  }
  return pick;
}

void BlendTreeBlend2Node::ResolveMask(BlendSetupInstance* instance, Blend2UniqueData& data) const {
  if (!data.maskDirty) {
    return;
  }
  data.maskNodeIndices.Clear(false);
  const ActorInstance* actor = instance->GetActorInstance();
  const Attribute* a = ATTRIB_MASK < GetNumAttributeValues() ? GetAttribute(ATTRIB_MASK) : nullptr;
  if (actor && a && a->GetType() == AttributeNodeMask::TYPE_ID_VALUE) {
    for (const AttributeNodeMask::Entry& e : static_cast<const AttributeNodeMask*>(a)->GetEntries()) {
      const int32_t index = actor->GetActor()->FindNodeIndexByName(e.name.AsChar());
      // Names the actor does not have are left out. An empty list means no mask, so if none of the
      // names is found the whole pose is blended.
      if (index >= 0) {
        data.maskNodeIndices.Add(index);
      }
    }
  }
  data.maskDirty = false;
}

void BlendTreeBlend2Node::InitForInstance(BlendSetupInstance* instance) {
  m_outputPose.InitForActorInstance(instance->GetActorInstance());
}

void BlendTreeBlend2Node::UpdateUniqueData(BlendSetupInstance* instance) {
  // The record is made on the first call for an instance. Later calls keep it, with its timing and
  // last master, and just resolve the mask again.
  Blend2UniqueData* data = Data(instance);
  if (!data) {
    data = new Blend2UniqueData(this);
    instance->SetUniqueData(data);
  }
  data->maskDirty = true;
  ResolveMask(instance, *data);
}

void BlendTreeBlend2Node::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  // Picked before the weight input is updated, so the choice rests on the value that is on the
  // port now.
  const Pick pick = FindBlendNodes(instance);
  if (!pick.nodeA) {
    if (own) {
      own->ResetTiming();
    }
    return;
  }
  if (BlendSetupNode* weightNode = SourceAt(INPUTPORT_WEIGHT)) {
    weightNode->Update(instance, timeDelta);
  }
  pick.nodeA->Update(instance, timeDelta);
  if (own) {
    // The node takes its timing from nodeA, so its duration and sync track are those of the
    // leading input, not a mix.
    own->CopyTimingFrom(instance, pick.nodeA);
  }
  // One node may feed both pose ports; it has been updated already and there is nothing to sync it
  // with.
  if (!pick.nodeB || pick.nodeB == pick.nodeA) {
    return;
  }
  pick.nodeB->Update(instance, timeDelta);
  if (own) {
    float factorA = 1.0f;
    float factorB = 1.0f;
    float speed = 1.0f;
    CalcSyncFactors(instance, pick.nodeA, pick.nodeB, GetIntAttribute(ATTRIB_SYNC), pick.weight, &factorA, &factorB,
                    &speed);
    // Replaces the speed just copied from nodeA. A factor of 1.2 and a speed of 0.5 give 0.6,
    // which TopDownUpdate hands to the inputs when they are not synced.
    own->SetPlaySpeed(factorA * speed);
  }
}

void BlendTreeBlend2Node::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  Blend2UniqueData* own = Data(instance);
  if (!own) {
    return;
  }
  // The weight input is not part of the blend, so it gets this node's global weight in full.
  const float g = own->GetGlobalWeight();
  if (BlendSetupNode* weightNode = SourceAt(INPUTPORT_WEIGHT)) {
    if (NodeUniqueData* d = weightNode->FindUniqueNodeData(instance)) {
      d->SetGlobalWeight(g);
      d->SetLocalWeight(1.0f);
    }
    weightNode->TopDownUpdate(instance, timeDelta);
  }
  const Pick pick = FindBlendNodes(instance);
  if (!pick.nodeA) {
    return;
  }
  // From here on nodeB is null when both ports share one node, so that node does not get its
  // weights overwritten by the second share.
  BlendSetupNode* nodeB = pick.nodeB != pick.nodeA ? pick.nodeB : nullptr;
  const uint32_t syncMode = GetIntAttribute(ATTRIB_SYNC);
  if (syncMode == 0) {
    // With sync off, the picked inputs run at this node's speed, and a synced flag still set on
    // one of them is cleared through its subtree.
    for (BlendSetupNode* n : {pick.nodeA, nodeB}) {
      if (n) {
        n->SetPlaySpeed(instance, own->GetPlaySpeed());
        if (instance->GetIsObjectFlagEnabled(n, FLAG_SYNCED)) {
          n->SetUniqueDataFlagsRecursive(instance, FLAG_SYNCED, false);
        }
      }
    }
  } else {
    // The master changes when the weight crosses a bound: going from 0.5 to 1 without a mask moves
    // nodeA from Pose 1 to Pose 2. The resync is requested once per change, because the new master
    // is stored right after.
    if (pick.nodeA != own->lastMaster) {
      pick.nodeA->SetUniqueDataFlagsRecursive(instance, FLAG_RESYNC, true);
      if (nodeB) {
        nodeB->SetUniqueDataFlagsRecursive(instance, FLAG_RESYNC, true);
      }
      own->lastMaster = pick.nodeA;
    }
    // nodeA is synced to this node first, since the other input is then synced to nodeA.
    pick.nodeA->SyncPlayTime(instance, this, 0.0f, 1, false, false);
    const bool ownSynced = instance->GetIsObjectFlagEnabled(this, FLAG_SYNCED);
    // Goes over the ports and not the pick, so an input that is left out is synced too. At weight
    // 0 Pose 2 is not evaluated, but its play time is still synced to Pose 1.
    for (uint32_t port : {INPUTPORT_POSE_A, INPUTPORT_POSE_B}) {
      BlendSetupNode* input = SourceAt(port);
      if (!input) {
        continue;
      }
      if (!ownSynced) {
        input->SetUniqueDataFlagsRecursive(instance, FLAG_SYNCED, true);
      }
      if (input != pick.nodeA) {
        input->SyncPlayTime(instance, pick.nodeA, pick.weight, syncMode, false, false);
      }
    }
  }
  if (NodeUniqueData* a = pick.nodeA->FindUniqueNodeData(instance)) {
    // The shares add up to this node's own weight. With a global weight of 0.8 and a blend weight
    // of 0.25, nodeA gets 0.75 local and 0.6 global, nodeB 0.25 and 0.2. They must be set before
    // the calls below, as an input derives the weights of its own inputs from them.
    a->SetLocalWeight(1.0f - pick.weight);
    a->SetGlobalWeight(g * (1.0f - pick.weight));
  }
  if (NodeUniqueData* b = nodeB ? nodeB->FindUniqueNodeData(instance) : nullptr) {
    b->SetLocalWeight(pick.weight);
    b->SetGlobalWeight(g * pick.weight);
  }
  pick.nodeA->TopDownUpdate(instance, timeDelta);
  if (nodeB) {
    nodeB->TopDownUpdate(instance, timeDelta);
  }
}

void BlendTreeBlend2Node::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (BlendSetupNode* weightNode = SourceAt(INPUTPORT_WEIGHT)) {
    weightNode->PostUpdate(instance, timeDelta);
  }
  const Pick pick = FindBlendNodes(instance);
  if (!pick.nodeA) {
    if (own) {
      // Emptied so that events from an earlier pass do not stay in the buffer once no pose is
      // connected.
      own->GetEventBuffer().Clear();
    }
    return;
  }
  pick.nodeA->PostUpdate(instance, timeDelta);
  if (pick.nodeB && pick.nodeB != pick.nodeA) {
    pick.nodeB->PostUpdate(instance, timeDelta);
  }
  if (own) {
    // Comes last because it is given the records of both inputs, which their own PostUpdate has to
    // bring up to date first.
    FilterEvents(GetIntAttribute(ATTRIB_EVENTMODE), own, pick.nodeA->FindUniqueNodeData(instance),
                 pick.nodeB ? pick.nodeB->FindUniqueNodeData(instance) : nullptr, pick.weight);
  }
}

void BlendTreeBlend2Node::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  Blend2UniqueData* own = Data(instance);
  if (!own) {
    return;
  }
  const Pick pick = FindBlendNodes(instance);
  Transform delta;
  delta.Identity();
  if (!pick.nodeA) {
    // With no pose input the node reports no movement, rather than the delta of an earlier pass.
    own->SetTrajectoryDelta(delta);
    return;
  }
  pick.nodeA->UpdateMotionExtractionDelta(instance);
  const NodeUniqueData* a = pick.nodeA->FindUniqueNodeData(instance);
  const Transform deltaA = a ? a->GetTrajectoryDelta() : Transform();
  ActorInstance* actor = instance->GetActorInstance();
  const int32_t trajectory = actor ? actor->GetActor()->GetTrajectoryNodeIndex() : -1;
  const bool masked = own->maskNodeIndices.GetLength() > 0;
  // Pose 1's movement alone counts at this weight. The weight test is still needed, since a mask
  // makes the pick hold both inputs even at 0.
  if (!pick.nodeB || pick.weight < kBlend2Low) {
    own->SetTrajectoryDelta(deltaA);
    return;
  }
  // The movement follows the mask like a node does: unless the mask holds the trajectory node, it
  // comes from nodeA and nodeB's extraction is not run.
  if (masked && (trajectory < 0 || !own->maskNodeIndices.Contains(trajectory))) {
    own->SetTrajectoryDelta(deltaA);
    return;
  }
  pick.nodeB->UpdateMotionExtractionDelta(instance);
  const NodeUniqueData* b = pick.nodeB->FindUniqueNodeData(instance);
  const Transform deltaB = b ? b->GetTrajectoryDelta() : Transform();
  if (IsAdditive()) {
    // trajectory is -1 when there is no actor, so this test also guards the uses of actor and the
    // array index after it.
    if (trajectory < 0 || actor->GetActor()->GetMotionExtractionNodeIndex() < 0) {
      return;  // the delta stays as it was
    }
    const Transform& base = actor->GetTransformData().GetBindTransforms()[trajectory];
    deltaA.BlendAdditive(base, deltaB, pick.weight, delta);
  } else if (masked || pick.weight < kBlend2High) {
    delta = deltaA;
    delta.Blend(deltaB, pick.weight);
  } else {
    delta = deltaB;
  }
  own->SetTrajectoryDelta(delta);
}

void BlendTreeBlend2Node::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  ActorInstance* actor = instance->GetActorInstance();
  Blend2UniqueData* own = Data(instance);
  if (own) {
    // Must come before the pick, which depends on whether the list of mask indices is empty.
    ResolveMask(instance, *own);
  }
  // The weight input is output before the pick here, unlike in Update, so a weight it puts out in
  // this pass already counts.
  OutputIncomingNode(instance, SourceAt(INPUTPORT_WEIGHT));
  const Pick pick = FindBlendNodes(instance);
  if (!pick.nodeA) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  // The poses are read off the ports before the inputs are output, as the pick was made.
  const Pose* poseA = PoseAt(pick.portA);
  const Pose* poseB = pick.nodeB ? PoseAt(pick.portB) : nullptr;
  pick.nodeA->Output(instance);
  // An input can be connected and still have had no pose on its port; the bind pose stands in for
  // it.
  if (!poseA) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  // nodeA's pose is the starting point. The steps below change it in place, so each early return
  // leaves a complete pose behind.
  m_outputPose = *poseA;
  if (!pick.nodeB || pick.weight < kBlend2Low) {
    return;
  }
  pick.nodeB->Output(instance);
  // Without a second pose the result stays that of nodeA.
  if (!poseB) {
    return;
  }
  const bool additive = IsAdditive();
  if (own && own->maskNodeIndices.GetLength() > 0) {
    const Transform* bind = actor ? actor->GetTransformData().GetBindTransforms() : nullptr;
    // Only the listed transforms change. With nodes 4 and 7 in the mask and a weight of 0.5, those
    // two become a half-way mix and the rest keep nodeA's values.
    for (int32_t k : own->maskNodeIndices) {
      const uint32_t n = static_cast<uint32_t>(k);
      // The indices come from the actor's skeleton, so each is checked against the size of both
      // poses before it is used.
      if (n >= m_outputPose.GetNumTransforms() || n >= poseB->GetNumTransforms()) {
        continue;
      }
      Transform& t = m_outputPose.GetTransform(n);
      // Additive blending needs the bind transforms as its base; when there is no actor to supply
      // them, the masked nodes are blended the normal way.
      if (additive && bind) {
        Transform result;
        t.BlendAdditive(bind[n], poseB->GetTransform(n), pick.weight, result);
        t = result;
      } else {
        t.Blend(poseB->GetTransform(n), pick.weight);
      }
    }
  } else if (additive) {
    m_outputPose.BlendAdditive(*poseB, pick.weight, actor);
  } else if (pick.weight < kBlend2High) {
    m_outputPose.Blend(*poseB, pick.weight, actor);
  } else {
    m_outputPose = *poseB;
  }
}

}  // namespace AnimKit
