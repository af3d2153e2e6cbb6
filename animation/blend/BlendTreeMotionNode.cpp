/*
 * Plays one motion as a node of a blend tree. What differs per blend setup instance lives in a
 * MotionNodeUniqueData record, which owns the motion instance; the attribute caches, the play-back
 * info and the output pose sit in the node and are shared by its instances. UpdateUniqueData
 * compares the attributes with the caches and marks a record for re-init, and Output then builds
 * the replacement. Update stores the new time in the record, PostUpdate moves the motion instance
 * to it and gathers events, and Output samples the pose. These passes test a flag first, so a node
 * reached along several paths does its work once.
 */
#include "animation/blend/BlendTreeMotionNode.h"

#include <cmath>

#include "animation/actor/ActorInstance.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNodeConnection.h"
#include "animation/motion/EventManager.h"
#include "animation/motion/Motion.h"
#include "animation/motion/MotionEventTrack.h"
#include "animation/motion/MotionInstance.h"
#include "animation/motion/MotionSet.h"

namespace AnimKit {
using namespace MCore;

namespace {
// The default of the Sync Track attribute, and the name used instead when that attribute is empty
// or names a track the motion lacks.
const char* const kMotionNodeSyncTrack = "Sync";
}

// The record is the sole owner, so a motion instance taken from the node or its output port must
// not be used once the record is gone.
MotionNodeUniqueData::~MotionNodeUniqueData() { delete motionInstance; }

void MotionNodeUniqueData::Reset() {
  if (motionInstance) {
    motionInstance->Stop(0.0f);
    delete motionInstance;
    motionInstance = nullptr;
  }
  SetPlaySpeed(1.0f);
  motionSetId = -1;
  needsReinit = true;
  SetCurrentPlayTime(0.0f);
  SetDuration(0.0f);
  GetSyncTrack().Clear();
}

// The order and widths must match ReadFields value for value; a field added to one of them alone
// would shift what is read after it.
void MotionNodeUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteInt32(motionSetId);
  out.WriteInt32(syncTrackIndex);
  out.WriteByte(needsReinit ? 1 : 0);
  const MotionInstance* m = motionInstance;
  out.WriteFloat(m ? m->GetCurrentTime() : 0.0f);
  out.WriteFloat(m ? m->GetPreviousTime() : 0.0f);
  out.WriteUInt32(m ? m->GetNumLoops() : 0);
  out.WriteUInt32(m ? m->GetPreviousLoops() : 0);
  out.WriteFloat(m ? m->GetWeight() : 0.0f);
  out.WriteFloat(m ? m->GetTargetWeight() : 0.0f);
  out.WriteFloat(m ? m->GetWeightDelta() : 0.0f);
  out.WriteUInt32(m ? m->GetFlags() : 0);
}

void MotionNodeUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  motionSetId = in.ReadInt32();
  syncTrackIndex = in.ReadInt32();
  needsReinit = in.ReadByte() != 0;
  // The values go into locals first, even when no motion instance can take them, so that the
  // reader ends up past this record's data either way.
  const float time = in.ReadFloat();
  const float previousTime = in.ReadFloat();
  const uint32_t loops = in.ReadUInt32();
  const uint32_t previousLoops = in.ReadUInt32();
  const float weight = in.ReadFloat();
  const float targetWeight = in.ReadFloat();
  const float weightDelta = in.ReadFloat();
  const uint32_t flags = in.ReadUInt32();
  if (in.HasBuffer() && motionInstance) {
    // The previous time goes in first and the current time last, so the motion instance is left
    // standing at the current one.
    motionInstance->SetCurrentTime(previousTime, true);
    motionInstance->SetCurrentTime(time, false);
    motionInstance->SetLoopState(loops, previousLoops);
    motionInstance->SetWeightState(weight, targetWeight, weightDelta);
    motionInstance->SetFlags(static_cast<uint16_t>(flags));
  }
}

BlendTreeMotionNode::BlendTreeMotionNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(1);
  SetInputPortAsNumber("Play Speed", INPUTPORT_PLAYSPEED, INPUTPORT_PLAYSPEED);
  SetNumOutputPorts(2);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
  // There is no motion instance to offer yet; Output fills this port, with null when it has none.
  SetOutputPortAsMotionInstance("Motion", OUTPUTPORT_MOTION, nullptr, OUTPUTPORT_MOTION);
  // The node plays through its own instance for ever unless told otherwise.
  m_playBackInfo.maxPlayTime = -1.0f;
  // Starting values only: ApplyAttributes overwrites these four fields before a motion instance is
  // made. It leaves maxPlayTime alone.
  m_playBackInfo.numLoops = MotionInstance::kLoopForever;
  m_playBackInfo.retarget = 0;
  m_playBackInfo.freezeAtLastFrame = 0;
  m_playBackInfo.enableMotionEvents = 1;
}

void BlendTreeMotionNode::RegisterAttributes() {
  // The attributes are read by index through the ATTRIB_ constants, so the order of these calls
  // must follow that enum: "Mirror Motion" comes sixth because ATTRIB_MIRROR is 5, and "Sync
  // Track" seventh because ATTRIB_EVENTTRACK is 6.
  RegisterAttribute("Motion", "motionID", "The source input motion to use.", 13)
      ->SetDefaultValue(CreateAttributeString(""));
  RegisterAttribute("Loop", "loop", "Loop the motion?", 5)->SetDefaultValue(CreateAttributeBool(true));
  RegisterAttribute("Retargeting Enabled", "retargetEnabled", "Is this motion allowed to be retargeted?", 5)
      ->SetDefaultValue(CreateAttributeBool(true));
  RegisterAttribute("Reverse", "reverse", "Playback reversed?", 5)->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Events Enabled", "events", "Are motion events enabled?", 5)
      ->SetDefaultValue(CreateAttributeBool(true));
  RegisterAttribute("Mirror Motion", "mirror", "Mirror the motion?", 5)->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Sync Track", "eventTrack", "The motion event track to be used for synchronization.", 16)
      ->SetDefaultValue(CreateAttributeString(kMotionNodeSyncTrack));
  // The limits set here belong to the attribute. CalcPlaySpeed has no upper limit for a connected
  // speed: 250 stays 250, while -2 becomes 0.
  AttributeSettings* speed = RegisterAttribute("Playspeed", "playSpeed", "The playback speed factor.", 0);
  speed->SetDefaultValue(CreateAttributeFloat(1.0f));
  speed->SetMinValue(CreateAttributeFloat(0.0f));
  speed->SetMaxValue(CreateAttributeFloat(100.0f));
}

BlendSetupObject* BlendTreeMotionNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeMotionNode(blendSetup, nullptr);
  // The new node takes over the play-back info, but its attribute values are fresh ones, not
  // copies of this node's.
  node->m_playBackInfo = m_playBackInfo;
  node->CreateAttributeValues();
  return node;
}

// Null until UpdateUniqueData has made the record, so callers test the result. The cast is
// unchecked: only a MotionNodeUniqueData may be stored for this node.
MotionNodeUniqueData* BlendTreeMotionNode::Data(BlendSetupInstance* instance) const {
  return static_cast<MotionNodeUniqueData*>(instance->GetUniqueData(this));
}

// A missing attribute or one of another type reads as false, even for settings such as Loop whose
// registered default is true.
bool BlendTreeMotionNode::GetBool(uint32_t index) const {
  const Attribute* a = index < GetNumAttributeValues() ? GetAttribute(index) : nullptr;
  return a && a->GetType() == AttributeBool::TYPE_ID_VALUE && static_cast<const AttributeBool*>(a)->GetValue();
}

// Falls back to a literal rather than null because callers look at the first character at once.
// The text belongs to the attribute, so don't hold the pointer across a SetText on the same index.
const char* BlendTreeMotionNode::GetText(uint32_t index) const {
  const Attribute* a = index < GetNumAttributeValues() ? GetAttribute(index) : nullptr;
  return a && a->GetType() == AttributeString::TYPE_ID_VALUE ? static_cast<const AttributeString*>(a)->GetValue().AsChar()
                                                             : "";
}

void BlendTreeMotionNode::SetText(uint32_t index, const char* text) {
  Attribute* a = index < GetNumAttributeValues() ? GetAttribute(index) : nullptr;
  if (a && a->GetType() == AttributeString::TYPE_ID_VALUE) {
    static_cast<AttributeString*>(a)->SetValue(text);
  }
}

MotionInstance* BlendTreeMotionNode::GetMotionInstance(BlendSetupInstance* instance) const {
  const MotionNodeUniqueData* data = Data(instance);
  return data ? data->motionInstance : nullptr;
}

float BlendTreeMotionNode::CalcPlaySpeed(BlendSetupInstance*) const {
  if (!HasConnectionAtInputPort(INPUTPORT_PLAYSPEED)) {
    // The 1.0 applies only while the node has no attribute value at this index; a value that is
    // present but negative or not finite gives 0.
    const float value = ATTRIB_PLAYSPEED < GetNumAttributeValues() ? GetAttributeAsFloat(GetAttribute(ATTRIB_PLAYSPEED)) : 1.0f;
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
  }
  const float value = GetInputNumberAsFloat(INPUTPORT_PLAYSPEED);
  // A NaN or infinite speed would carry into the play time and the pose.
  return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// Searches by the cached name, not by the attribute, so the cache has to be brought up to date
// before this is called.
int32_t BlendTreeMotionNode::FindSyncTrack(const MotionInstance* motionInstance) const {
  if (!motionInstance || !motionInstance->GetMotion()) {
    return -1;
  }
  return motionInstance->GetMotion()->GetEventTable().FindTrackIndexByName(m_cachedSyncTrackName.AsChar());
}

void BlendTreeMotionNode::CopySyncTrack(MotionNodeUniqueData& data) const {
  const MotionInstance* m = data.motionInstance;
  const MotionEventTable* table = m && m->GetMotion() ? &m->GetMotion()->GetEventTable() : nullptr;
  // The index may be -1 or date from another motion, so it is checked against this motion's table
  // before use. With no usable track the sync track is emptied rather than left with old markers.
  if (table && data.syncTrackIndex >= 0 && static_cast<uint32_t>(data.syncTrackIndex) < table->GetNumTracks()) {
    const MotionEventTrack& track = *table->GetTrack(static_cast<uint32_t>(data.syncTrackIndex));
    MotionSyncTrack& sync = data.GetSyncTrack();
    // Every update asks this: the markers of unchanged events are kept here without a call, and
    // only the duration is set, as a fill would set it.
    if (sync.HoldsMarkersOf(track.GetEventsStamp())) {
      sync.SetDuration(track.GetMotion() ? track.GetMotion()->GetMaxTime() : 0.0f);
    } else {
      sync.InitFromEventTrack(track);
    }
  } else {
    data.GetSyncTrack().Clear();
  }
}

void BlendTreeMotionNode::ApplyAttributes(BlendSetupInstance* instance) {
  m_cachedMotionId = GetText(ATTRIB_MOTION);
  m_cachedLoop = GetBool(ATTRIB_LOOP);
  m_cachedRetarget = GetBool(ATTRIB_RETARGET);
  m_cachedReverse = GetBool(ATTRIB_REVERSE);
  m_cachedEvents = GetBool(ATTRIB_EVENTS);
  m_cachedSyncTrackName = GetText(ATTRIB_EVENTTRACK);
  m_cachedMirror = GetBool(ATTRIB_MIRROR);
  // Has to come after m_cachedSyncTrackName is set above, since FindSyncTrack looks for that name.
  if (MotionNodeUniqueData* data = Data(instance)) {
    data->syncTrackIndex = FindSyncTrack(data->motionInstance);
  }
  m_playBackInfo.freezeAtLastFrame = 1;
  m_playBackInfo.enableMotionEvents = m_cachedEvents ? 1 : 0;
  m_playBackInfo.playMode = m_cachedReverse ? PlayBackInfo::PLAYMODE_BACKWARD : PlayBackInfo::PLAYMODE_FORWARD;
  m_playBackInfo.mirrorMotion = m_cachedMirror ? 1 : 0;
  // Without looping the motion plays exactly once.
  m_playBackInfo.numLoops = m_cachedLoop ? MotionInstance::kLoopForever : 1;
  m_playBackInfo.retarget = m_cachedRetarget ? 1 : 0;
  m_playBackInfo.playSpeed = CalcPlaySpeed(instance);
}

// Refreshes the caches and play-back info, drops an instance marked for re-init, then looks the
// motion up in the set and starts a new instance from a copy of the info. The record takes the new
// instance only when it is fully set up.
MotionInstance* BlendTreeMotionNode::CreateMotionInstance(ActorInstance* actorInstance, BlendSetupInstance* instance) {
  ApplyAttributes(instance);
  PlayBackInfo info = m_playBackInfo;
  MotionNodeUniqueData* data = Data(instance);
  if (!data) {
    return nullptr;
  }
  data->ResetTiming();
  // Done before the checks below, so that a motion ID changed to one the set lacks ends with no
  // motion instance instead of the old motion playing on.
  if (data->motionInstance && data->needsReinit) {
    delete data->motionInstance;
    data->motionInstance = nullptr;
    data->motionSetId = -1;
    data->needsReinit = false;
  }
  MotionSet* set = instance->GetMotionSet();
  const char* motionId = GetText(ATTRIB_MOTION);
  if (!set || motionId[0] == '\0' || !actorInstance) {
    return nullptr;
  }
  Motion* motion = set->FindMotionByID(motionId, true);
  if (!motion) {
    return nullptr;
  }
  // A previous instance that needs no re-init gives way as well: one motion instance per record.
  delete data->motionInstance;
  data->motionInstance = nullptr;
  // Remembered so that UpdateUniqueData can notice when the blend setup instance is given another
  // set.
  data->motionSetId = static_cast<int32_t>(set->GetID());
  auto* m = new MotionInstance(motion, actorInstance, info.startNodeIndex);
  m->InitFromPlayBackInfo(info, true);
  m->SetFlag(MotionInstance::FLAG_RETARGET, instance->GetRetargetingEnabled() && info.retarget != 0);

  // Looked up on the new motion, because an index found in another motion's event table means
  // nothing here.
  data->syncTrackIndex = FindSyncTrack(m);
  if (data->syncTrackIndex < 0) {
    // A track the motion lacks is replaced for good.
    SetText(ATTRIB_EVENTTRACK, kMotionNodeSyncTrack);
    m_cachedSyncTrackName = kMotionNodeSyncTrack;
    // The motion may lack this track too. The index then stays at -1 and CopySyncTrack empties the
    // sync track.
    data->syncTrackIndex = FindSyncTrack(m);
  }
  motion->CreateMotionLinks(actorInstance->GetActor(), m);
  m->UnPause();
  m->SetIsActive(true);
  m->SetWeight(info.targetWeight, info.blendInTime);
  data->motionInstance = m;
  // The duration is the length of the clip, not its end time: a clip from 0.5 to 2.0 seconds gives
  // 1.5.
  data->SetDuration(m->GetClipEndTime() - m->GetClipStartTime());
  data->SetCurrentPlayTime(m->GetCurrentTime());
  // Handlers get a pointer to the local copy of the play-back info, which is valid only during the
  // call.
  NotifyEventManager([&](EventManager* e) { e->OnPlayMotion(motion, &info); });
  return m;
}

void BlendTreeMotionNode::UpdateUniqueData(BlendSetupInstance* instance) {
  MotionNodeUniqueData* data = Data(instance);
  if (!data) {
    data = new MotionNodeUniqueData(this);
    instance->SetUniqueData(data);
    // The record must be stored before this call, which fetches it through Data and gives up
    // without one.
    CreateMotionInstance(instance->GetActorInstance(), instance);
  }
  const MotionSet* set = instance->GetMotionSet();
  const int32_t setId = set ? static_cast<int32_t>(set->GetID()) : -1;
  // These changes need a new motion instance, which is left to Output. A set with ID 3 that lacks
  // the motion leaves motionSetId at -1, so the IDs still differ on the next call and the motion
  // is looked for again.
  if (!(m_cachedMotionId == GetText(ATTRIB_MOTION)) || setId != data->motionSetId ||
      GetBool(ATTRIB_MIRROR) != m_cachedMirror) {
    data->needsReinit = true;
  }
  // These changes need only new play-back info, which Output hands to the existing instance. The
  // test must follow the one above: ApplyAttributes refreshes m_cachedMirror, after which a
  // changed mirror setting would no longer ask for a re-init.
  if (GetBool(ATTRIB_LOOP) != m_cachedLoop || GetBool(ATTRIB_RETARGET) != m_cachedRetarget ||
      GetBool(ATTRIB_REVERSE) != m_cachedReverse || GetBool(ATTRIB_EVENTS) != m_cachedEvents ||
      GetBool(ATTRIB_MIRROR) != m_cachedMirror || !(m_cachedSyncTrackName == GetText(ATTRIB_EVENTTRACK))) {
    ApplyAttributes(instance);
  }
  if (MotionInstance* m = data->motionInstance) {
    data->SetDuration(m->GetClipEndTime() - m->GetClipStartTime());
    data->SetCurrentPlayTime(m->GetCurrentTime());
    data->syncTrackIndex = FindSyncTrack(m);
    CopySyncTrack(*data);
  }
}

void BlendTreeMotionNode::InitForInstance(BlendSetupInstance* instance) {
  m_outputPose.InitForActorInstance(instance->GetActorInstance());
  if (GetText(ATTRIB_EVENTTRACK)[0] == '\0') {
    SetText(ATTRIB_EVENTTRACK, kMotionNodeSyncTrack);
  }
  MotionNodeUniqueData* data = Data(instance);
  // Fills in an instance only for a record that lacks one; when there is no record yet,
  // UpdateUniqueData makes both.
  if (data && !data->motionInstance) {
    CreateMotionInstance(instance->GetActorInstance(), instance);
  }
}

void BlendTreeMotionNode::OnUpdateAttributes() { SetInfo(GetText(ATTRIB_MOTION)); }

void BlendTreeMotionNode::PreloadMotions(BlendSetupInstance* instance) {
  if (MotionSet* set = instance->GetMotionSet()) {
    // The same lookup as in CreateMotionInstance, made here for its side effect alone, so the
    // result is dropped.
    set->FindMotionByID(GetText(ATTRIB_MOTION), true);
  }
}

BlendSetupNode* BlendTreeMotionNode::SpeedSource() const {
  const BlendSetupNodeConnection* c = FindConnectionAtInputPort(INPUTPORT_PLAYSPEED);
  return c ? c->GetSourceNode() : nullptr;
}

void BlendTreeMotionNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  BlendSetupNode* speedSource = SpeedSource();
  // Runs before CalcPlaySpeed reads the connected value further down.
  if (speedSource && !GetIsDisabled()) {
    speedSource->Update(instance, timeDelta);
  }
  MotionNodeUniqueData* data = Data(instance);
  if (!data) {
    return;
  }
  MotionInstance* m = data->motionInstance;
  if (GetIsDisabled() || !m) {
    data->ResetTiming();
    return;
  }
  m->SetFlag(MotionInstance::FLAG_FREEZEATLASTFRAME, m->GetMaxLoops() != MotionInstance::kLoopForever);
  // The motion instance takes the speed already in the record; the speed worked out on the next
  // line is stored for a later step.
  m->SetPlaySpeed(data->GetPlaySpeed());
  data->SetPlaySpeed(CalcPlaySpeed(instance));
  // PostUpdate has left the motion instance at the end of the last step, so its time is where this
  // step begins.
  data->SetPreviousPlayTime(m->GetCurrentTime());
  const MotionTimeStep step = m->CalcTimeStep(timeDelta);
  data->SetCurrentPlayTime(step.time);
  data->SetDuration(m->GetClipEndTime() - m->GetClipStartTime());
  m->UnPause();
  CopySyncTrack(*data);
}

void BlendTreeMotionNode::PostUpdate(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_POSTUPDATE)) {
    return;
  }
  BlendSetupNode* speedSource = SpeedSource();
  if (speedSource && !GetIsDisabled()) {
    speedSource->PostUpdate(instance, timeDelta);
  }
  MotionNodeUniqueData* data = Data(instance);
  if (!data) {
    return;
  }
  // Cleared even without a motion instance, or the events of an earlier step would be reported
  // again.
  data->GetEventBuffer().Clear();
  if (MotionInstance* m = data->motionInstance) {
    m->UpdateByTimeValues(data->GetPreviousPlayTime(), data->GetCurrentPlayTime(), &data->GetEventBuffer());
    // Set after the step, when the buffer holds the events that need this node as their emitter.
    data->GetEventBuffer().SetEmitter(this);
  }
}

void BlendTreeMotionNode::UpdateMotionExtractionDelta(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_MOTIONEXTRACTION)) {
    return;
  }
  MotionNodeUniqueData* data = Data(instance);
  if (!data) {
    return;
  }
  Transform delta;
  delta.Identity();
  // When disabled, resyncing or without a motion, the identity set above is stored, so the delta
  // of an earlier frame does not move the actor again.
  if (!GetIsDisabled() && !instance->GetIsObjectFlagEnabled(this, FLAG_RESYNC) && data->motionInstance) {
    data->motionInstance->ExtractMotion(delta);
  }
  data->SetTrajectoryDelta(delta);
}

void BlendTreeMotionNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  if (GetIsDisabled()) {
    m_outputPose.InitFromActorInstance(instance->GetActorInstance());
    return;
  }
  OutputIncomingNode(instance, SpeedSource());
  MotionNodeUniqueData* data = Data(instance);
  MotionInstance* m = nullptr;
  if (data) {
    // The re-init asked for by UpdateUniqueData or Reset happens here; m is null if the motion
    // can't be found.
    m = data->needsReinit ? CreateMotionInstance(instance->GetActorInstance(), instance) : data->motionInstance;
  }
  Attribute* port = GetOutputPort(OUTPUTPORT_MOTION).value;
  if (port && port->GetType() == AttributeMotionInstance::TYPE_ID_VALUE) {
    // Null is written as well, so that a node reading this port is not left with a motion instance
    // that has just been deleted.
    static_cast<AttributeMotionInstance*>(port)->SetValue(m);
  }
  // Filled before the test for a motion, so without one the node gives out the actor instance's
  // own pose.
  m_outputPose.InitFromActorInstance(instance->GetActorInstance());
  if (!m) {
    return;
  }
  // Handed over on each output, which is how changes to looping, direction, events or retargeting
  // reach a running motion instance without a new one.
  const PlayBackInfo& info = m_playBackInfo;
  m->SetPlayMode(info.playMode);
  m->SetFlag(MotionInstance::FLAG_RETARGET, info.retarget != 0 && instance->GetRetargetingEnabled());
  m->SetFlag(MotionInstance::FLAG_FREEZEATLASTFRAME, info.freezeAtLastFrame != 0);
  m->SetFlag(MotionInstance::FLAG_EVENTSENABLED, info.enableMotionEvents != 0);
  m->SetFlag(MotionInstance::FLAG_MIRRORMOTION, info.mirrorMotion != 0);
  m->SetMaxLoops(info.numLoops);
  m->GetMotion()->Update(&m_outputPose, &m_outputPose, m);
}

void BlendTreeMotionNode::SetCurrentPlayTime(BlendSetupInstance* instance, float seconds) {
  MotionNodeUniqueData* data = Data(instance);
  if (!data) {
    return;
  }
  data->SetCurrentPlayTime(seconds);
  // Setting the record alone would not last, since the next Update starts from the motion
  // instance's time.
  if (data->motionInstance) {
    data->motionInstance->SetCurrentTime(seconds, true);
  }
}

void BlendTreeMotionNode::Rewind(BlendSetupInstance* instance) {
  MotionNodeUniqueData* data = Data(instance);
  if (!data || !data->motionInstance) {
    return;
  }
  MotionInstance* m = data->motionInstance;
  m->Rewind();
  m->SetFlag(MotionInstance::FLAG_FROZENATEND, false);
  data->SetSyncIndex(-1);
  // Both times get the same value, so the jump back is not taken for a step from the old position
  // to the start.
  data->SetCurrentPlayTime(m->GetCurrentTime());
  data->SetPreviousPlayTime(m->GetCurrentTime());
  data->SetDuration(m->GetClipEndTime() - m->GetClipStartTime());
}

}  // namespace AnimKit
