/*
 * Turns a weight into a position along the connected pose inputs and mixes the two neighbours
 * around it. Each pass returns at once if its flag is already set for the instance; otherwise it
 * works on the pair from FindBlendNodes, so the passes agree while weight and connections stay the
 * same. Play speed and weights go down to the inputs in TopDownUpdate; timing, events, trajectory
 * and pose come back up in the other passes. The instance's record holds the kept pair and the
 * last synced ports, while the output pose belongs to the node and is overwritten by the next
 * instance it is output for.
 */
#include "animation/blend/BlendTreeBlendNNode.h"

#include <cmath>
#include <string>

#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"

namespace AnimKit {
using namespace MCore;

namespace {
// Below kLow a weight counts as 0 and above kHigh as 1. The limits are applied to the incoming
// weight and to B's share, so near an end one pose is copied instead of two being blended.
constexpr float kLow = 0.000001f;
constexpr float kHigh = 0.999999f;
}  // namespace

void BlendNUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteInt32(lastIndexA);
  out.WriteInt32(lastIndexB);
}

// Reads in the order WriteFields writes, base fields first. The kept pair is not in the stream, so
// it is dropped and the next FindBlendNodes makes it again.
void BlendNUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  lastIndexA = in.ReadInt32();
  lastIndexB = in.ReadInt32();
  kept.kept = false;
}

BlendTreeBlendNNode::BlendTreeBlendNNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  static const char* const kNames[NUM_POSES] = {"Pose 0", "Pose 1", "Pose 2", "Pose 3", "Pose 4",
                                                "Pose 5", "Pose 6", "Pose 7", "Pose 8", "Pose 9"};
  SetNumInputPorts(NUM_POSES + 1);
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    SetInputPort(kNames[i], i, AttributePose::TYPE_ID_VALUE, i);
  }
  SetInputPortAsNumber("Weight", INPUTPORT_WEIGHT, INPUTPORT_WEIGHT);
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeBlendNNode::RegisterAttributes() {
  RegisterSyncAttribute();
  RegisterEventFilterAttribute();
}

BlendSetupObject* BlendTreeBlendNNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeBlendNNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

bool BlendTreeBlendNNode::ConvertAttribute(int32_t index, const Attribute* attribute, const char* internalName) {
  if (index != -1 || !attribute || !internalName || std::string(internalName) != "syncMotions" ||
      attribute->GetType() != AttributeBool::TYPE_ID_VALUE || GetNumAttributeValues() <= ATTRIB_SYNC) {
    return false;
  }
  static_cast<AttributeInt32*>(GetAttribute(ATTRIB_SYNC))
      ->SetValue(static_cast<const AttributeBool*>(attribute)->GetValue() ? 1 : 0);
  return true;
}

uint32_t BlendTreeBlendNNode::GetIntAttribute(uint32_t index) const {
  // A missing attribute reads as 0, and so does a NaN or an infinity, whose cast to uint32_t would
  // be undefined. A fraction is cut off: 1.9 gives 1.
  const float v = index < GetNumAttributeValues() ? GetAttributeAsFloat(GetAttribute(index)) : 0.0f;
  return std::isfinite(v) && v > 0.0f ? static_cast<uint32_t>(v) : 0u;
}

BlendNUniqueData* BlendTreeBlendNNode::Data(BlendSetupInstance* instance) const {
  return static_cast<BlendNUniqueData*>(instance->GetUniqueData(this));
}

BlendSetupNode* BlendTreeBlendNNode::SourceAt(uint32_t port) const {
  const BlendSetupNodeConnection* c = FindConnectionAtInputPort(port);
  return c ? c->GetSourceNode() : nullptr;
}

const Pose* BlendTreeBlendNNode::PoseAt(int32_t port) const {
  const Attribute* a = port >= 0 ? GetInputValue(static_cast<uint32_t>(port)) : nullptr;
  return a && a->GetType() == AttributePose::TYPE_ID_VALUE ? static_cast<const AttributePose*>(a)->GetValue() : nullptr;
}

float BlendTreeBlendNNode::ReadWeight() const {
  if (!HasConnectionAtInputPort(INPUTPORT_WEIGHT)) {
    return 0.0f;
  }
  const float w = GetInputNumberAsFloat(INPUTPORT_WEIGHT);
  // A NaN passes any clamp and would pick a port out of range.
  if (!std::isfinite(w)) {
    return 0.0f;
  }
  return w < 0.0f ? 0.0f : (w > 1.0f ? 1.0f : w);
}

BlendTreeBlendNNode::Pick BlendTreeBlendNNode::FindBlendNodes(BlendNUniqueData* record) const {
  // A disabled node takes weight 0, which selects the lowest connected pose port, so Output passes
  // that pose through. Without a record the pair is searched on each call.
  const float w0 = GetIsDisabled() ? 0.0f : ReadWeight();
  if (!record) {
    return PickFor(w0);
  }
  // The pair is made from the connections and the weight alone.
  return record->kept.Get(GetInputStamp(), w0, false, [&] { return PickFor(w0); });
}

// Spreads the n connected ports evenly over [0, 1]. With ports 0, 2, 5 and 9 connected and w0 =
// 0.5, x is 1.5 and i is 1, so A is port 2, B is port 5 and B's share is 0.5. Without a connected
// pose the pick keeps its null nodes and indices of -1.
BlendTreeBlendNNode::Pick BlendTreeBlendNNode::PickFor(float w0) const {
  Pick pick;
  int32_t ports[NUM_POSES];
  int32_t n = 0;
  // Clearing the lowest set bit each round leaves the ports in ascending order: 0b100101 gives 0,
  // 2, 5.
  for (uint32_t bits = PoseInputs(); bits != 0; bits &= bits - 1u) {
    ports[n++] = static_cast<int32_t>(LowestPort(bits));
  }
  if (n == 0) {
    return pick;
  }
  const float x = w0 * static_cast<float>(n - 1);
  int32_t i = static_cast<int32_t>(std::floor(x));
  i = i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
  int32_t first = ports[i];
  int32_t second = i < n - 1 ? ports[i + 1] : first;
  // Near an end both sides become the end input. At w0 = 1 x is whole, so the share is 0 although
  // the last input counts fully; TopDownUpdate allows for that.
  if (w0 < kLow) {
    second = first;
  } else if (w0 > kHigh) {
    first = second;
  }
  pick.indexA = first;
  pick.indexB = second;
  pick.nodeA = SourceAt(static_cast<uint32_t>(first));
  pick.nodeB = SourceAt(static_cast<uint32_t>(second));
  // fmod(x, 1) without the library call: x is finite and not below zero, so x - trunc(x) is exact;
  // a zero (of either sign) is its own remainder.
  pick.weight = x == 0.0f ? x : x - std::trunc(x);
  return pick;
}

void BlendTreeBlendNNode::InitForInstance(BlendSetupInstance* instance) {
  m_outputPose.InitForActorInstance(instance->GetActorInstance());
}

void BlendTreeBlendNNode::UpdateUniqueData(BlendSetupInstance* instance) {
  if (!instance->GetUniqueData(this)) {
    instance->SetUniqueData(new BlendNUniqueData(this));
  }
}

void BlendTreeBlendNNode::Update(BlendSetupInstance* instance, float timeDelta) {
  // The flag is set before the disabled test, so a disabled node counts as updated, but its inputs
  // are not updated from here.
  if (TestAndSetFlag(instance, FLAG_UPDATE) || GetIsDisabled()) {
    return;
  }
  if (BlendSetupNode* weightNode = SourceAt(INPUTPORT_WEIGHT)) {
    weightNode->Update(instance, timeDelta);
  }
  BlendNUniqueData* own = Data(instance);
  const Pick pick = FindBlendNodes(own);
  if (!pick.nodeA) {
    if (own) {
      own->ResetTiming();
    }
    return;
  }
  for (uint32_t bits = PoseInputs(); bits != 0; bits &= bits - 1u) {
    if (BlendSetupNode* source = SourceAt(LowestPort(bits))) {
      source->Update(instance, timeDelta);
    }
  }
  if (!own) {
    return;
  }
  // The copy comes first, so that the synced play speed set below is the one that remains.
  own->CopyTimingFrom(instance, pick.nodeA);
  float factorA = 1.0f;
  float factorB = 1.0f;
  float speed = 1.0f;
  CalcSyncFactors(instance, pick.nodeA, pick.nodeB, GetIntAttribute(ATTRIB_SYNC), pick.weight, &factorA, &factorB,
                  &speed);
  own->SetPlaySpeed(factorA * speed);
}

void BlendTreeBlendNNode::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  BlendNUniqueData* own = Data(instance);
  if (!own) {
    return;
  }
  const float g = own->GetGlobalWeight();
  if (BlendSetupNode* weightNode = SourceAt(INPUTPORT_WEIGHT)) {
    if (NodeUniqueData* d = weightNode->FindUniqueNodeData(instance)) {
      d->SetGlobalWeight(g);
    }
    weightNode->TopDownUpdate(instance, timeDelta);
  }
  const Pick pick = FindBlendNodes(own);
  const uint32_t syncMode = GetIntAttribute(ATTRIB_SYNC);
  if (syncMode == 0) {
    for (BlendSetupNode* n : {pick.nodeA, pick.nodeB}) {
      if (n) {
        n->SetPlaySpeed(instance, own->GetPlaySpeed());
        if (instance->GetIsObjectFlagEnabled(n, FLAG_SYNCED)) {
          n->SetUniqueDataFlagsRecursive(instance, FLAG_SYNCED, false);
        }
      }
    }
  } else if (pick.nodeA) {
    // The indices start at -1, so the first synced pass resyncs, and so does a move from ports 2
    // and 5 to 5 and 9.
    const bool resync = pick.indexA != own->lastIndexA || pick.indexB != own->lastIndexB;
    if (resync) {
      pick.nodeA->SetUniqueDataFlagsRecursive(instance, FLAG_RESYNC, true);
    }
    // A follows this node and is then the master for the other inputs, so it has to be synced
    // before the loop.
    pick.nodeA->SyncPlayTime(instance, this, 0.0f, 1, resync, false);
    const bool ownSynced = instance->GetIsObjectFlagEnabled(this, FLAG_SYNCED);
    for (uint32_t bits = PoseInputs(); bits != 0; bits &= bits - 1u) {
      BlendSetupNode* input = SourceAt(LowestPort(bits));
      if (!input) {
        continue;
      }
      if (!ownSynced) {
        input->SetUniqueDataFlagsRecursive(instance, FLAG_SYNCED, true);
      }
      if (input != pick.nodeA) {
        if (resync) {
          input->SetUniqueDataFlagsRecursive(instance, FLAG_RESYNC, true);
        }
        input->SyncPlayTime(instance, pick.nodeA, pick.weight, syncMode, resync, false);
      }
    }
    own->lastIndexA = pick.indexA;
    own->lastIndexB = pick.indexB;
  }
  // Two different nodes share out this node's global weight: with g = 0.8 and a share of 0.25, A
  // gets 0.6 and B gets 0.2.
  if (NodeUniqueData* a = pick.nodeA ? pick.nodeA->FindUniqueNodeData(instance) : nullptr) {
    a->SetLocalWeight(1.0f - pick.weight);
    a->SetGlobalWeight(g * (1.0f - pick.weight));
  }
  if (NodeUniqueData* b = pick.nodeB ? pick.nodeB->FindUniqueNodeData(instance) : nullptr) {
    b->SetLocalWeight(pick.weight);
    b->SetGlobalWeight(g * pick.weight);
    // At the ends A and B have one record, so B's write has just replaced A's. With w0 = 1 the
    // share of 0 would leave that input without weight, so it gets the full weight back.
    if (pick.nodeA == pick.nodeB && (pick.weight < kLow || pick.weight > kHigh)) {
      b->SetLocalWeight(1.0f);
      b->SetGlobalWeight(g);
    }
  }
  for (uint32_t bits = PoseInputs(); bits != 0; bits &= bits - 1u) {
    if (BlendSetupNode* input = SourceAt(LowestPort(bits))) {
      input->TopDownUpdate(instance, timeDelta);
    }
  }
}

void BlendTreeBlendNNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  BlendNUniqueData* own = Data(instance);
  // Clearing keeps events of an earlier pass from lingering while the node is disabled; the same
  // happens below when no pose is connected.
  if (GetIsDisabled()) {
    if (own) {
      own->GetEventBuffer().Clear();
    }
    return;
  }
  if (BlendSetupNode* weightNode = SourceAt(INPUTPORT_WEIGHT)) {
    weightNode->PostUpdate(instance, timeDelta);
  }
  const Pick pick = FindBlendNodes(own);
  if (!pick.nodeA) {
    if (own) {
      own->GetEventBuffer().Clear();
    }
    return;
  }
  for (uint32_t bits = PoseInputs(); bits != 0; bits &= bits - 1u) {
    if (BlendSetupNode* input = SourceAt(LowestPort(bits))) {
      input->PostUpdate(instance, timeDelta);
    }
  }
  if (own) {
    FilterEvents(GetIntAttribute(ATTRIB_EVENTMODE), own, pick.nodeA->FindUniqueNodeData(instance),
                 pick.nodeB ? pick.nodeB->FindUniqueNodeData(instance) : nullptr, pick.weight);
  }
}

void BlendTreeBlendNNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  BlendNUniqueData* own = Data(instance);
  if (!own) {
    return;
  }
  const Pick pick = GetNumConnections() > 0 ? FindBlendNodes(own) : Pick();
  Transform delta;
  delta.Identity();
  if (pick.nodeA) {
    pick.nodeA->UpdateMotionExtractionDelta(instance);
    if (const NodeUniqueData* a = pick.nodeA->FindUniqueNodeData(instance)) {
      delta = a->GetTrajectoryDelta();
    }
    // A node on both sides is taken once, as blending its delta with itself changes nothing.
    if (pick.nodeB && pick.nodeB != pick.nodeA) {
      pick.nodeB->UpdateMotionExtractionDelta(instance);
      if (const NodeUniqueData* b = pick.nodeB->FindUniqueNodeData(instance)) {
        delta.Blend(b->GetTrajectoryDelta(), pick.weight);
      }
    }
  }
  own->SetTrajectoryDelta(delta);
}

void BlendTreeBlendNNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  ActorInstance* actor = instance->GetActorInstance();
  if (GetNumConnections() == 0) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  // The weight source is output before the pair is picked, so the pick may differ from the one
  // another pass used.
  OutputIncomingNode(instance, SourceAt(INPUTPORT_WEIGHT));
  const Pick pick = FindBlendNodes(Data(instance));
  if (!pick.nodeA) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  pick.nodeA->Output(instance);
  const Pose* poseA = PoseAt(pick.indexA);
  if (!poseA) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  // A alone is enough here, so B is not output by this node.
  if (pick.nodeB == pick.nodeA || pick.weight < kLow || !pick.nodeB) {
    m_outputPose = *poseA;
    return;
  }
  pick.nodeB->Output(instance);
  const Pose* poseB = PoseAt(pick.indexB);
  // A missing B pose falls back to A, while a missing A pose gave the bind pose above. Blend works
  // in place, so the last case copies A first.
  if (!poseB) {
    m_outputPose = *poseA;
  } else if (pick.weight > kHigh) {
    m_outputPose = *poseB;
  } else {
    m_outputPose = *poseA;
    m_outputPose.Blend(*poseB, pick.weight, actor);
  }
}

}  // namespace AnimKit
