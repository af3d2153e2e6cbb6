/*
 * Holds four kinds of pose source: a motion frozen at a chosen time, the bind pose, a node by node
 * mix of four poses, and a choice of one pose out of ten. Each falls back to the bind pose where
 * its inputs supply nothing. The passes run the input nodes before reading values from their
 * ports, because the choice of time, pose or motion instance depends on what those nodes produce.
 * The mask and switch nodes keep extra state per blend setup instance in records of their own.
 * Flags keep a pass from running twice for the same node.
 */
#include "animation/blend/BlendTreePoseNodes.h"

#include <cmath>
#include <cstring>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionInstance.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;

namespace {

template <typename Node>
BlendSetupObject* MakePoseNode(BlendSetup* blendSetup) {
  // Attribute values are made in a separate step after construction, so a node built directly with
  // new still needs that call.
  auto* node = new Node(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void SizePose(BlendSetupInstance* instance, Pose& pose) {
  // Without an actor instance there is nothing to size the pose by, and it stays as it was.
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    pose.InitForActorInstance(actor);
  }
}

MotionInstance* MotionInstanceAt(const BlendSetupNode* node, uint32_t port) {
  // The type is checked before the cast, so a port with no value or one of another kind gives
  // null, as does a motion node that has no instance.
  const Attribute* a = node->GetInputValue(port);
  return a && a->GetType() == AttributeMotionInstance::TYPE_ID_VALUE ? static_cast<const AttributeMotionInstance*>(a)->GetValue()
                                                                    : nullptr;
}

}  // namespace

// --- Motion Frame ------------------------------------------------------------------------------

BlendTreeMotionFrameNode::BlendTreeMotionFrameNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(2);
  SetInputPort("Motion", INPUTPORT_MOTION, AttributeMotionInstance::TYPE_ID_VALUE, INPUTPORT_MOTION);
  SetInputPortAsNumber("Time", INPUTPORT_TIME, INPUTPORT_TIME);
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeMotionFrameNode::RegisterAttributes() {
  AttributeSettings* s = RegisterAttribute("Normalized Time", "timeValue",
                                           "The normalized time value, which must be between 0 and 1. This is used when "
                                           "there is no connection plugged into the Time port.",
                                           0);
  s->SetDefaultValue(CreateAttributeFloat(0.0f));
  s->SetMinValue(CreateAttributeFloat(0.0f));
  s->SetMaxValue(CreateAttributeFloat(1.0f));
}

BlendSetupObject* BlendTreeMotionFrameNode::CreateNew(BlendSetup* blendSetup) {
  return MakePoseNode<BlendTreeMotionFrameNode>(blendSetup);
}

void BlendTreeMotionFrameNode::InitForInstance(BlendSetupInstance* instance) { SizePose(instance, m_outputPose); }

// A connected time is clamped, so 1.7 becomes 1. The attribute is returned as stored; its limits
// of 0 and 1 are those set at registration.
float BlendTreeMotionFrameNode::GetNormalizedTime() const {
  if (HasConnectionAtInputPort(INPUTPORT_TIME)) {
    return Clamp01(Number(this, INPUTPORT_TIME));
  }
  return FloatAttribute(this, ATTRIB_TIMEVALUE);
}

void BlendTreeMotionFrameNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  // Runs first because GetNormalizedTime below reads this node's value.
  if (BlendSetupNode* time = SourceAt(this, INPUTPORT_TIME)) {
    time->Update(instance, timeDelta);
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  BlendSetupNode* motion = SourceAt(this, INPUTPORT_MOTION);
  if (motion) {
    motion->Update(instance, timeDelta);
  }
  if (!own) {
    return;
  }
  if (motion) {
    own->CopyTimingFrom(instance, motion);
    // Must follow CopyTimingFrom, which supplies the duration and would otherwise put the source's
    // own time back. A duration of 2 seconds at 0.25 gives 0.5.
    own->SetCurrentPlayTime(own->GetDuration() * GetNormalizedTime());
  } else {
    own->ResetTiming();
  }
}

// Borrows the source's motion instance: moves it to the wanted time, samples the pose, then puts
// its time back. The source's own output pose is not used.
void BlendTreeMotionFrameNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  BlendSetupNode* motion = SourceAt(this, INPUTPORT_MOTION);
  if (!motion) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  // A motion node may replace its motion instance during its output, so the port is read only
  // afterwards.
  motion->Output(instance);
  MotionInstance* mi = MotionInstanceAt(this, INPUTPORT_MOTION);
  if (!mi || !mi->GetMotion()) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  OutputIncomingNode(instance, SourceAt(this, INPUTPORT_TIME));
  const float t = GetNormalizedTime();
  // Kept because the motion instance belongs to the source, whose next Update takes this time as
  // the start of its step.
  const float kept = mi->GetCurrentTime();
  // The fraction runs over the clip, not from zero: a clip from 0.5 to 2.5 seconds at 0.25 is
  // sampled at 0.5 + 2.0 * 0.25 = 1.0.
  mi->SetCurrentTime(mi->GetClipStartTime() + (mi->GetClipEndTime() - mi->GetClipStartTime()) * t, true);
  // The pause is not undone here; BlendTreeMotionNode::Update calls UnPause on its instance at
  // each step.
  mi->SetPause(true);
  // The pose is passed to the motion as input and output both, so it must hold valid transforms
  // beforehand.
  OutputBindPose(instance, m_outputPose);
  mi->GetMotion()->Update(&m_outputPose, &m_outputPose, mi);
  mi->SetCurrentTime(kept, true);
}

void BlendTreeMotionFrameNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  // Only the time input is passed on. The motion source is left out, so this node neither advances
  // its motion nor reports its events.
  if (BlendSetupNode* time = SourceAt(this, INPUTPORT_TIME)) {
    time->PostUpdate(instance, timeDelta);
  }
  if (NodeUniqueData* own = FindUniqueNodeData(instance)) {
    own->GetEventBuffer().Clear();
  }
}

void BlendTreeMotionFrameNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  if (NodeUniqueData* own = FindUniqueNodeData(instance)) {
    // The source is not asked for its delta: a motion held at one time has no movement of its own
    // to hand on.
    own->SetTrajectoryDelta(Transform());
  }
}

// --- Bind Pose ---------------------------------------------------------------------------------

BlendTreeBindPoseNode::BlendTreeBindPoseNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

BlendSetupObject* BlendTreeBindPoseNode::CreateNew(BlendSetup* blendSetup) {
  return MakePoseNode<BlendTreeBindPoseNode>(blendSetup);
}

void BlendTreeBindPoseNode::InitForInstance(BlendSetupInstance* instance) { SizePose(instance, m_outputPose); }

void BlendTreeBindPoseNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  OutputBindPose(instance, m_outputPose);
}

// --- Pose Mask ---------------------------------------------------------------------------------

void PoseMaskUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  // The masks themselves are not written, since they can be rebuilt from the attributes.
  out.WriteByte(masksDirty ? 1 : 0);
}

void PoseMaskUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  // The stored flag is read only to move past it. After loading, the masks are marked dirty
  // whatever it was, so that they are resolved against the present actor.
  in.ReadByte();
  if (in.HasBuffer()) {
    masksDirty = true;
  }
}

BlendTreeMaskNode::BlendTreeMaskNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(NUM_POSES);
  const char* names[NUM_POSES] = {"Pose 0", "Pose 1", "Pose 2", "Pose 3"};
  // Port i carries pose i, and the same i picks its mask and its events setting.
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    SetInputPort(names[i], i, AttributePose::TYPE_ID_VALUE, i);
  }
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeMaskNode::RegisterAttributes() {
  const char* display[NUM_POSES] = {"Mask 0", "Mask 1", "Mask 2", "Mask 3"};
  const char* internal[NUM_POSES] = {"mask0", "mask1", "mask2", "mask3"};
  const char* description[NUM_POSES] = {"The mask to apply on the Pose 0 input port.", "The mask to apply on the Pose 1 input port.",
                                        "The mask to apply on the Pose 2 input port.", "The mask to apply on the Pose 3 input port."};
  // The masks and the events settings are registered in two separate loops because they are read
  // as ATTRIB_MASK0 + i and ATTRIB_EVENTS0 + i; each group of four has to stay together and in
  // order.
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    RegisterAttribute(display[i], internal[i], description[i], 12)->SetDefaultValue(CreateAttributeNodeMask());
  }
  const char* eventDisplay[NUM_POSES] = {"Output Events 1", "Output Events 2", "Output Events 3", "Output Events 4"};
  const char* eventInternal[NUM_POSES] = {"events1", "events2", "events3", "events4"};
  const char* eventDescription[NUM_POSES] = {"Output events of the first input port?", "Output events of the second input port?",
                                             "Output events of the third input port?", "Output events of the fourth input port?"};
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    RegisterAttribute(eventDisplay[i], eventInternal[i], eventDescription[i], 5)->SetDefaultValue(CreateAttributeBool(true));
  }
}

BlendSetupObject* BlendTreeMaskNode::CreateNew(BlendSetup* blendSetup) { return MakePoseNode<BlendTreeMaskNode>(blendSetup); }

PoseMaskUniqueData* BlendTreeMaskNode::Data(BlendSetupInstance* instance) const {
  return static_cast<PoseMaskUniqueData*>(instance->GetUniqueData(this));
}

void BlendTreeMaskNode::InitForInstance(BlendSetupInstance* instance) { SizePose(instance, m_outputPose); }

void BlendTreeMaskNode::OnUpdateAttributes() {
  BlendSetupManager* manager = GetBlendSetupManager();
  // One node serves many blend setup instances, each with its own resolved masks, so those using
  // this blend setup are all marked. The lookup by name waits until ResolveMasks next runs.
  // Without a manager the loop does not start.
  for (uint32_t i = 0; manager && i < manager->GetNumInstances(); ++i) {
    BlendSetupInstance* instance = manager->GetInstance(i);
    if (instance->GetBlendSetup() != GetBlendSetup()) {
      continue;
    }
    if (PoseMaskUniqueData* data = Data(instance)) {
      data->masksDirty = true;
    }
  }
}

void BlendTreeMaskNode::UpdateUniqueData(BlendSetupInstance* instance) {
  PoseMaskUniqueData* data = Data(instance);
  if (!data) {
    // A node with a negative object index gets no record.
    if (GetObjectIndex() < 0) {
      return;
    }
    instance->SetUniqueData(new PoseMaskUniqueData(this));
    data = Data(instance);
  }
  if (data) {
    // Marked even if the record is old, so each call resolves the masks again.
    data->masksDirty = true;
    ResolveMasks(instance, *data);
  }
}

// Turns the node names in the mask attributes into node indices of the actor. It compares each
// name with the actor's nodes one by one, which is why the result is kept until masksDirty is set
// again.
void BlendTreeMaskNode::ResolveMasks(BlendSetupInstance* instance, PoseMaskUniqueData& data) const {
  if (!data.masksDirty) {
    return;
  }
  const ActorInstance* actorInstance = instance->GetActorInstance();
  const Actor* actor = actorInstance ? actorInstance->GetActor() : nullptr;
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    // Cleared before the checks, so an attribute that can't be used leaves an empty mask, not the
    // old one.
    data.masks[i].Clear(false);
    const Attribute* a = AttributeAt(this, ATTRIB_MASK0 + i);
    if (!actor || !a || a->GetType() != AttributeNodeMask::TYPE_ID_VALUE) {
      continue;
    }
    for (const AttributeNodeMask::Entry& e : static_cast<const AttributeNodeMask*>(a)->GetEntries()) {
      for (uint32_t n = 0; n < actor->GetNumNodes(); ++n) {
        // The first node with the name is taken. A name the actor lacks adds nothing, and if none
        // match, the mask stays empty and Output copies the whole pose.
        if (std::strcmp(actor->GetNode(n)->GetName(), e.name.AsChar()) == 0) {
          data.masks[i].Add(static_cast<int32_t>(n));
          break;
        }
      }
    }
  }
  data.masksDirty = false;
}

void BlendTreeMaskNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  UpdateAllIncomingNodes(instance, timeDelta);
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (!own) {
    return;
  }
  // Timing comes from port 0 alone. With only Pose 2 connected, for example, the timing is reset
  // although that pose is still shown.
  if (BlendSetupNode* first = SourceAt(this, 0)) {
    own->CopyTimingFrom(instance, first);
  } else {
    own->ResetTiming();
  }
}

// Lays the poses over the bind pose in port order, so a later port wins where two cover the same
// node. With no mask on Pose 0 and nodes 4 and 5 in the mask of Pose 1, the result is Pose 0
// except for 4 and 5.
void BlendTreeMaskNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  PoseMaskUniqueData* data = Data(instance);
  if (data) {
    // OnUpdateAttributes only marks the masks, so they have to be resolved before they are used
    // below.
    ResolveMasks(instance, *data);
  }
  OutputBindPose(instance, m_outputPose);
  const uint32_t count = m_outputPose.GetNumTransforms();
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    BlendSetupNode* source = SourceAt(this, i);
    if (!source) {
      continue;
    }
    source->Output(instance);
    const Pose* pose = PoseOf(this, i);
    if (!pose) {
      continue;
    }
    // The smaller count bounds the copy: a pose of 60 transforms going into an output of 50 gives
    // 50.
    const uint32_t n = pose->GetNumTransforms() < count ? pose->GetNumTransforms() : count;
    if (data && !data->masks[i].IsEmpty()) {
      for (int32_t node : data->masks[i]) {
        if (static_cast<uint32_t>(node) < n) {
          m_outputPose.GetTransform(static_cast<uint32_t>(node)) = pose->GetTransform(static_cast<uint32_t>(node));
        }
      }
    } else {
      // An empty mask means the whole pose, which also covers whatever the ports before this one
      // wrote.
      for (uint32_t t = 0; t < n; ++t) {
        m_outputPose.GetTransform(t) = pose->GetTransform(t);
      }
    }
  }
}

void BlendTreeMaskNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (own) {
    own->GetEventBuffer().Clear();
  }
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    BlendSetupNode* source = SourceAt(this, i);
    if (!source) {
      continue;
    }
    // Called whatever the events setting says, so that turning events off silences a source
    // without stopping it.
    source->PostUpdate(instance, timeDelta);
    const NodeUniqueData* from = source->FindUniqueNodeData(instance);
    // A source sharing this node's record must be skipped: the loop would append to the buffer it
    // is reading, and its end would move away with each event added.
    if (own && from && from != own && BoolAttribute(this, ATTRIB_EVENTS0 + i)) {
      const EventBuffer& events = from->GetEventBuffer();
      for (uint32_t e = 0; e < events.GetNumEvents(); ++e) {
        own->GetEventBuffer().AddEvent(events.GetEvent(e));
      }
    }
  }
}

void BlendTreeMaskNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  NodeUniqueData* own = FindUniqueNodeData(instance);
  if (!own) {
    return;
  }
  own->SetTrajectoryDelta(Transform());
  const PoseMaskUniqueData* data = Data(instance);
  const ActorInstance* actor = instance->GetActorInstance();
  // -1 is never in a resolved mask, so without an actor instance the ports with a non-empty mask
  // are passed over.
  const int32_t trajectory = actor ? actor->GetActor()->GetTrajectoryNodeIndex() : -1;
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    BlendSetupNode* source = SourceAt(this, i);
    if (!source) {
      continue;
    }
    // A source whose mask leaves out the trajectory node has no say in how the actor moves, and is
    // not asked for its delta at all.
    if (data && !data->masks[i].IsEmpty() && !data->masks[i].Contains(trajectory)) {
      continue;
    }
    source->UpdateMotionExtractionDelta(instance);
    if (const NodeUniqueData* from = source->FindUniqueNodeData(instance)) {
      // Replaces rather than adds, so the last port that gets this far decides the movement, in
      // line with the order in which Output lays down the poses.
      own->SetTrajectoryDelta(from->GetTrajectoryDelta());
    }
  }
}

// --- Pose Switch -------------------------------------------------------------------------------

void PoseSwitchUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteInt32(lastDecision);
}

void PoseSwitchUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  const int32_t decision = in.ReadInt32();
  if (in.HasBuffer()) {
    // Only -1 for no decision and the ports 0 to 9 are accepted; a stored 10 or -5 becomes -1.
    lastDecision = decision >= -1 && decision < 10 ? decision : -1;
  }
}

BlendTreePoseSwitchNode::BlendTreePoseSwitchNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  // One port more than there are poses, for the decision value. Pose i sits on port i, so the
  // result of PickPort can be used as a port directly.
  SetNumInputPorts(NUM_POSES + 1);
  const char* names[NUM_POSES] = {"Pose 0", "Pose 1", "Pose 2", "Pose 3", "Pose 4",
                                  "Pose 5", "Pose 6", "Pose 7", "Pose 8", "Pose 9"};
  for (uint32_t i = 0; i < NUM_POSES; ++i) {
    SetInputPort(names[i], i, AttributePose::TYPE_ID_VALUE, i);
  }
  SetInputPortAsNumber("Decision Value", INPUTPORT_DECISION, INPUTPORT_DECISION);
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

BlendSetupObject* BlendTreePoseSwitchNode::CreateNew(BlendSetup* blendSetup) {
  return MakePoseNode<BlendTreePoseSwitchNode>(blendSetup);
}

void BlendTreePoseSwitchNode::InitForInstance(BlendSetupInstance* instance) { SizePose(instance, m_outputPose); }

void BlendTreePoseSwitchNode::UpdateUniqueData(BlendSetupInstance* instance) {
  if (!instance->GetUniqueData(this) && GetObjectIndex() >= 0) {
    instance->SetUniqueData(new PoseSwitchUniqueData(this));
  }
}

// Drops the fraction and holds the result between 0 and 9: 2.7 gives 2, -3 gives 0 and 12 gives 9.
// NaN and both infinities give 0. The limits come before the cast because converting a float that
// doesn't fit the integer type is undefined.
uint32_t BlendTreePoseSwitchNode::PickPort(float decision) {
  if (!std::isfinite(decision) || decision < 1.0f) {
    return 0;
  }
  return decision >= 9.0f ? 9u : static_cast<uint32_t>(decision);
}

// Returns null without a decision connection, leaving outPort untouched, and also when the chosen
// port has nothing connected, in which case outPort is set. Callers should therefore trust the
// port only together with a source.
BlendSetupNode* BlendTreePoseSwitchNode::FindChosenSource(uint32_t* outPort) const {
  if (!HasConnectionAtInputPort(INPUTPORT_DECISION)) {
    return nullptr;
  }
  const uint32_t port = PickPort(GetInputNumberAsFloat(INPUTPORT_DECISION));
  if (outPort) {
    *outPort = port;
  }
  return SourceAt(this, port);
}

void BlendTreePoseSwitchNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  // Comes before FindChosenSource, which reads the decision value.
  if (BlendSetupNode* decision = SourceAt(this, INPUTPORT_DECISION)) {
    decision->Update(instance, timeDelta);
  }
  uint32_t port = 0;
  BlendSetupNode* chosen = FindChosenSource(&port);
  auto* own = static_cast<PoseSwitchUniqueData*>(instance->GetUniqueData(this));
  if (chosen) {
    // Only the chosen source is updated, so the poses not chosen do not advance through this node.
    chosen->Update(instance, timeDelta);
    if (own) {
      // Left alone when nothing is chosen, so it keeps the last port that had a source.
      own->lastDecision = static_cast<int32_t>(port);
      own->CopyTimingFrom(instance, chosen);
    }
  } else if (own) {
    own->ResetTiming();
  }
}

void BlendTreePoseSwitchNode::TopDownUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_TOPDOWNUPDATE)) {
    return;
  }
  const NodeUniqueData* own = FindUniqueNodeData(instance);
  // Without a chosen source this node has no timing to hand on, so syncing is skipped, but the
  // pass still goes down to the inputs below.
  if (own && FindChosenSource()) {
    // Covers the connected sources that were not chosen as well, not just the one being shown.
    for (uint32_t i = 0; i < GetNumConnections(); ++i) {
      BlendSetupNode* source = GetConnection(i)->GetSourceNode();
      const NodeUniqueData* data = source->FindUniqueNodeData(instance);
      // A source that shares this node's record would be synced to itself.
      if (data && data != own) {
        SyncChild(instance, this, source, *own);
      }
    }
  }
  // A separate loop, so that the sources have been synced before any of them passes the call
  // further down.
  for (uint32_t i = 0; i < GetNumConnections(); ++i) {
    GetConnection(i)->GetSourceNode()->TopDownUpdate(instance, timeDelta);
  }
}

void BlendTreePoseSwitchNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  if (BlendSetupNode* decision = SourceAt(this, INPUTPORT_DECISION)) {
    decision->PostUpdate(instance, timeDelta);
  }
  if (BlendSetupNode* chosen = FindChosenSource()) {
    PostUpdateFrom(chosen, instance, timeDelta);
  } else if (NodeUniqueData* own = FindUniqueNodeData(instance)) {
    // With nothing chosen no helper refills the buffer, and events left from the last choice would
    // be reported again.
    own->GetEventBuffer().Clear();
  }
}

void BlendTreePoseSwitchNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  TakeMotionExtractionFrom(FindChosenSource(), instance);
}

void BlendTreePoseSwitchNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  // The decision node may produce its value only now, so the choice is made again here instead of
  // relying on the one from Update.
  OutputIncomingNode(instance, SourceAt(this, INPUTPORT_DECISION));
  uint32_t port = 0;
  BlendSetupNode* chosen = FindChosenSource(&port);
  const Pose* pose = nullptr;
  if (chosen) {
    chosen->Output(instance);
    // Read after the source's output, and null if the port offers no pose; the bind pose is then
    // used, just as when nothing is chosen.
    pose = PoseOf(this, port);
  }
  if (pose) {
    m_outputPose = *pose;
  } else {
    OutputBindPose(instance, m_outputPose);
  }
}

}  // namespace AnimKit
