/*
 * Implements one edge of a state machine: deciding whether it may start, tracking how far it has
 * blended, and mixing the two states' poses and trajectory deltas. Settings, conditions and the
 * two state pointers belong to the transition itself, while progress lives in a
 * TransitionUniqueData held by each BlendSetupInstance, so several instances can run the same
 * transition independently. UpdateUniqueData has to create that data first; without it OnStart,
 * SetFinished and Update record no progress and the getters return neutral values. A run goes from
 * CheckConditions through OnStart and repeated Update calls, with BlendPoses and
 * BlendMotionExtractionDelta reading the stored weight, until IsDone reports the end. Most
 * notifications are passed on to the conditions, which the transition deletes when it is
 * destroyed.
 */
#include "animation/blend/BlendSetupDefaultTransition.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Pose.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendSetup.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendSetupNode.h"
#include "animation/blend/BlendSetupTransitionCondition.h"
#include "animation/mcore/Core.h"

namespace AnimKit {
using namespace MCore;

namespace {
constexpr float kFloatMax = 3.4028235e38f;

// A stored node that is no longer a node of the setup reads as none.
BlendSetupNode* AsTransitionNode(BlendSetupObject* object) {
  return object && object->GetBaseType() == BlendSetupObject::BASETYPE_NODE ? static_cast<BlendSetupNode*>(object)
                                                                             : nullptr;
}
}  // namespace

// The field order and widths here are the saved layout. ReadFields has to consume the same
// sequence, base class fields first, so a field added to one must be added at the same place in
// the other.
void TransitionUniqueData::WriteFields(UniqueDataWriter& out) const {
  BlendSetupUniqueData::WriteFields(out);
  out.WriteObject(wildcardSource);
  out.WriteFloat(blendWeight);
  out.WriteFloat(elapsedTime);
  out.WriteByte(done);
}

// Reads every field into locals before touching the object, so the reader moves through the whole
// record even when nothing is applied.
void TransitionUniqueData::ReadFields(UniqueDataReader& in) {
  BlendSetupUniqueData::ReadFields(in);
  BlendSetupNode* source = AsTransitionNode(in.ReadObject());
  const float weight = in.ReadFloat();
  const float elapsed = in.ReadFloat();
  const uint8_t isDone = in.ReadByte();
  // Without a buffer the values just read mean nothing, so the current progress stays as it was.
  if (!in.HasBuffer()) {
    return;
  }
  wildcardSource = source;
  // A damaged save must not put NaN into the blend.
  blendWeight = std::isfinite(weight) ? (weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight)) : 0.0f;
  // Not-a-number, infinite and negative times restart at zero. There is no upper limit here
  // because Update clamps to the blend time on its next call.
  elapsedTime = std::isfinite(elapsed) && elapsed > 0.0f ? elapsed : 0.0f;
  // Folds any nonzero byte to 1.
  done = isDone ? 1 : 0;
}

// The id comes from the shared generator, or is 0 when there is none, so ids are only distinct
// while a generator exists.
BlendSetupDefaultTransition::BlendSetupDefaultTransition(BlendSetup* blendSetup)
    : BlendSetupObject(blendSetup), m_id(GetIdGenerator() ? GetIdGenerator()->GenerateUniqueId() : 0u) {
  if (blendSetup) {
    blendSetup->AddObject(this);
  }
}

// Conditions are deleted first, while the transition still belongs to its setup; only then is it
// taken out of the setup and its back pointer cleared.
BlendSetupDefaultTransition::~BlendSetupDefaultTransition() {
  RemoveAllConditions(true);
  m_conditions.Free();
  if (BlendSetup* setup = GetBlendSetup()) {
    setup->RemoveObject(this);
    SetBlendSetup(nullptr);
  }
}

// Registration order defines the attribute indices and must match the ATTRIB_ enum in the header.
// The sync and event filter calls take slots 7 and 8, so inserting, dropping or moving a
// registration shifts what every later getter reads.
void BlendSetupDefaultTransition::RegisterAttributes() {
  RegisterAttribute("Disabled", "isDisabled", "Is disabled? If yes the transition will not be used by the state machine.",
                    5)
      ->SetDefaultValue(CreateAttributeBool(false));
  AttributeSettings* priority = RegisterAttribute(
      "Priority", "priority", "The priority level of the transition. The higher the value, the higher the priority.", 2);
  priority->SetDefaultValue(CreateAttributeInt32(0));
  priority->SetMinValue(CreateAttributeInt32(0));
  priority->SetMaxValue(CreateAttributeInt32(2147483647));
  RegisterAttribute("Can Be Interrupted By Others", "canBeInterrupted",
                    "Can be interrupted? If enabled the transition can be interrupted by other transitions, while it "
                    "is already transitioning.",
                    5)
      ->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Can Interrupt Other Transitions", "canInterruptOthers",
                    "Can interrupt other transitions? If enabled the transition can be activated while another one is "
                    "already transitioning.",
                    5)
      ->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Allow Self Interruption", "allowSelfInterruption",
                    "Can interrupt itself? If enabled the transition can interrupt and restart itself.", 5)
      ->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Allow Transitions From", "allowTransitionsFrom",
                    "States and groups of states from which the wildcard transition can get activated.", 23)
      ->SetDefaultValue(CreateAttributeStateFilterLocal());
  AttributeSettings* blendTime =
      RegisterAttribute("Blend Time", "blendTime", "The blend time in seconds.", 0);
  blendTime->SetDefaultValue(CreateAttributeFloat(0.3f));
  blendTime->SetMinValue(CreateAttributeFloat(0.0f));
  blendTime->SetMaxValue(CreateAttributeFloat(kFloatMax));
  RegisterSyncAttribute();
  RegisterEventFilterAttribute();
  AttributeSettings* interpolation =
      RegisterAttribute("Interpolation", "interpolation", "The interpolation type to use.", 4);
  interpolation->AddComboValue("Linear");
  interpolation->AddComboValue("Ease Curve");
  interpolation->SetDefaultValue(CreateAttributeInt32(0));
  AttributeSettings* easeIn =
      RegisterAttribute("Ease-In Smoothness", "easeInSmooth", "The smoothness of the ease-in, where 0 means linear and "
                                                             "1 means fully smooth.",
                        0);
  easeIn->SetDefaultValue(CreateAttributeFloat(0.0f));
  easeIn->SetMinValue(CreateAttributeFloat(0.0f));
  easeIn->SetMaxValue(CreateAttributeFloat(1.0f));
  AttributeSettings* easeOut =
      RegisterAttribute("Ease-Out Smoothness", "easeOutSmooth", "The smoothness of the ease-out, where 0 means linear "
                                                               "and 1 means fully smooth.",
                        0);
  easeOut->SetDefaultValue(CreateAttributeFloat(1.0f));
  easeOut->SetMinValue(CreateAttributeFloat(0.0f));
  easeOut->SetMaxValue(CreateAttributeFloat(1.0f));
}

BlendSetupObject* BlendSetupDefaultTransition::CreateNew(BlendSetup* blendSetup) {
  auto* t = new BlendSetupDefaultTransition(blendSetup);
  t->CreateAttributeValues();
  // The shared sync and event declarations default to event sync and the most active state; a
  // transition starts without sync and passes both states' events.
  if (t->GetNumAttributeValues() > ATTRIB_EVENTMODE) {
    static_cast<AttributeInt32*>(t->GetAttribute(ATTRIB_SYNC))->SetValue(0);
    static_cast<AttributeInt32*>(t->GetAttribute(ATTRIB_EVENTMODE))->SetValue(2);
  }
  return t;
}

// Matches on the internal name alone and ignores the index. Returning false means nothing was
// converted; a match writes 1 or 0 into the integer sync attribute.
bool BlendSetupDefaultTransition::ConvertAttribute(int32_t index, const Attribute* attribute, const char* internalName) {
  if (!attribute || !internalName || std::strcmp(internalName, "sync") != 0 ||
      attribute->GetType() != AttributeBool::TYPE_ID_VALUE || GetNumAttributeValues() <= ATTRIB_SYNC) {
    return false;
  }
  (void)index;
  static_cast<AttributeInt32*>(GetAttribute(ATTRIB_SYNC))
      ->SetValue(static_cast<const AttributeBool*>(attribute)->GetValue() ? 1 : 0);
  return true;
}

// --- Attributes --------------------------------------------------------------------------------

float BlendSetupDefaultTransition::GetFloat(uint32_t index) const {
  const float v = index < GetNumAttributeValues() ? GetAttributeAsFloat(GetAttribute(index)) : 0.0f;
  return std::isfinite(v) ? v : 0.0f;
}

bool BlendSetupDefaultTransition::IsDisabled() const { return GetFloat(ATTRIB_DISABLED) != 0.0f; }

// Reads the integer directly instead of going through GetFloat, because a float cannot hold every
// large int: 16777217 would come back as 16777216 and two different priorities could compare
// equal. Negative values count as 0.
int32_t BlendSetupDefaultTransition::GetPriority() const {
  const Attribute* a = ATTRIB_PRIORITY < GetNumAttributeValues() ? GetAttribute(ATTRIB_PRIORITY) : nullptr;
  if (a && a->GetType() == AttributeInt32::TYPE_ID_VALUE) {
    const int32_t p = static_cast<const AttributeInt32*>(a)->GetValue();
    return p < 0 ? 0 : p;
  }
  return 0;
}

bool BlendSetupDefaultTransition::CanBeInterrupted() const { return GetFloat(ATTRIB_CANBEINTERRUPTED) != 0.0f; }
bool BlendSetupDefaultTransition::CanInterruptOthers() const { return GetFloat(ATTRIB_CANINTERRUPTOTHERS) != 0.0f; }
bool BlendSetupDefaultTransition::CanInterruptItself() const { return GetFloat(ATTRIB_ALLOWSELFINTERRUPTION) != 0.0f; }

float BlendSetupDefaultTransition::GetBlendTime() const {
  const float t = GetFloat(ATTRIB_BLENDTIME);
  return t > 0.0f ? t : 0.0f;
}

// Negative values become 0 before the cast, since converting a negative float to an unsigned
// integer is undefined.
uint32_t BlendSetupDefaultTransition::GetSyncMode() const {
  const float v = GetFloat(ATTRIB_SYNC);
  return v > 0.0f ? static_cast<uint32_t>(v) : 0u;
}

uint32_t BlendSetupDefaultTransition::GetEventFilterMode() const {
  const float v = GetFloat(ATTRIB_EVENTMODE);
  return v > 0.0f ? static_cast<uint32_t>(v) : 0u;
}

// Answers in order: no usable filter or an empty one allows everything, even a null state;
// otherwise a null state is refused, then groups are searched, then single nodes. One match is
// enough.
bool BlendSetupDefaultTransition::IsAllowedFrom(const BlendSetupNode* state) const {
  const Attribute* a =
      ATTRIB_ALLOWTRANSITIONSFROM < GetNumAttributeValues() ? GetAttribute(ATTRIB_ALLOWTRANSITIONSFROM) : nullptr;
  if (!a || a->GetType() != AttributeStateFilterLocal::TYPE_ID_VALUE) {
    return true;
  }
  const auto* filter = static_cast<const AttributeStateFilterLocal*>(a);
  if (filter->GetNumGroups() == 0 && filter->GetNumNodes() == 0) {
    return true;
  }
  if (!state) {
    return false;
  }
  // A stored text keeps its one id, so names with the same id are the same name and need no look-up;
  // the texts of differing ids are read under one hold of the string pool's lock, taken when the first
  // of them is needed. A state machine asks this of its wildcard transitions in every update.
  std::optional<StringIdReader> reader;
  const auto sameName = [&reader](int32_t a, int32_t b) {
    if (a == b) {
      return true;
    }
    if (!reader) {
      reader.emplace();
    }
    return std::strcmp(reader->Get(a), reader->Get(b)) == 0;
  };
  const int32_t nameId = state->GetNameId();
  for (uint32_t i = 0; i < filter->GetNumGroups(); ++i) {
    // The first group of that name, as the blend setup's search by name finds it.
    const int32_t groupNameId = static_cast<int32_t>(filter->GetGroupNameId(i));
    const BlendSetupNodeGroup* group = nullptr;
    // The loop stops at the first name match, so if two groups share a name only the earlier one
    // is asked whether it contains the state. Without a blend setup no group can match, but the
    // node list below still applies.
    for (uint32_t g = 0; m_blendSetup && !group && g < m_blendSetup->GetNumNodeGroups(); ++g) {
      const BlendSetupNodeGroup* candidate = m_blendSetup->GetNodeGroup(g);
      if (sameName(candidate->GetNameId(), groupNameId)) {
        group = candidate;
      }
    }
    if (group && group->Contains(nameId)) {
      return true;
    }
  }
  for (uint32_t i = 0; i < filter->GetNumNodes(); ++i) {
    if (sameName(static_cast<int32_t>(filter->GetNodeNameId(i)), nameId)) {
      return true;
    }
  }
  return false;
}

// --- Forwarding to the conditions --------------------------------------------------------------

void BlendSetupDefaultTransition::RecursiveCollectObjects(Array<BlendSetupObject*>& objects) {
  objects.Add(this);
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->RecursiveCollectObjects(objects);
  }
}

void BlendSetupDefaultTransition::RecursiveInitForInstance(BlendSetupInstance* instance) {
  InitForInstance(instance);
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->RecursiveInitForInstance(instance);
  }
}

void BlendSetupDefaultTransition::RecursiveOnChangeMotionSet(BlendSetupInstance* instance, MotionSet* motionSet) {
  OnChangeMotionSet(instance, motionSet);
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->RecursiveOnChangeMotionSet(instance, motionSet);
  }
}

// Only the conditions are told; the transition caches nothing from its attributes and reads them
// afresh in each getter.
void BlendSetupDefaultTransition::OnUpdateAttributes() {
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->OnUpdateAttributes();
  }
}

void BlendSetupDefaultTransition::OnRenamedNode(BlendSetup* blendSetup, BlendSetupNode* node, const char* oldName) {
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->OnRenamedNode(blendSetup, node, oldName);
  }
}

void BlendSetupDefaultTransition::OnCreatedNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->OnCreatedNode(blendSetup, node);
  }
}

// Clears both pointers if the node serves as source and target at once, as in a transition from a
// state to itself.
void BlendSetupDefaultTransition::OnRemoveNode(BlendSetup* blendSetup, BlendSetupNode* node) {
  if (node == m_sourceState) {
    m_sourceState = nullptr;
  }
  if (node == m_targetState) {
    m_targetState = nullptr;
  }
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->OnRemoveNode(blendSetup, node);
  }
}

void BlendSetupDefaultTransition::UpdateUniqueData(BlendSetupInstance* instance) {
  // Existing data is kept, so calling this again in the middle of a transition does not lose its
  // progress.
  if (!instance->GetUniqueData(this)) {
    instance->SetUniqueData(new TransitionUniqueData(this));
  }
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->UpdateUniqueData(instance);
  }
}

// --- Conditions --------------------------------------------------------------------------------

void BlendSetupDefaultTransition::InsertCondition(BlendSetupTransitionCondition* condition, uint32_t index) {
  m_conditions.Insert(index < m_conditions.GetLength() ? index : m_conditions.GetLength(), condition);
}

// An index out of range is ignored. With deleteIt false the condition is only detached, and the
// caller becomes responsible for it.
void BlendSetupDefaultTransition::RemoveCondition(uint32_t index, bool deleteIt) {
  if (index >= m_conditions.GetLength()) {
    return;
  }
  BlendSetupTransitionCondition* c = m_conditions[index];
  // Taken out of the array before the delete, so the array never holds a pointer to a destroyed
  // condition.
  m_conditions.Remove(index);
  if (deleteIt) {
    delete c;
  }
}

void BlendSetupDefaultTransition::RemoveAllConditions(bool deleteThem) {
  // Removing from the back means no remaining entries have to be shifted.
  while (m_conditions.GetLength() > 0) {
    RemoveCondition(m_conditions.GetLength() - 1, deleteThem);
  }
}

// A logical AND over the conditions in array order. A transition with no conditions returns false,
// so this check never starts it.
bool BlendSetupDefaultTransition::CheckConditions(BlendSetupInstance* instance) {
  if (m_conditions.GetLength() == 0) {
    return false;
  }
  for (BlendSetupTransitionCondition* c : m_conditions) {
    const bool holds = c->TestCondition(instance);
    c->SetTestResult(instance, holds);
    // Stops at the first failure, after storing its result. Later conditions are not tested in
    // this call and get no new result, so a condition must not rely on being evaluated every time.
    if (!holds) {
      return false;
    }
  }
  return true;
}

void BlendSetupDefaultTransition::ResetConditions(BlendSetupInstance* instance) {
  for (BlendSetupTransitionCondition* c : m_conditions) {
    c->Reset(instance);
  }
}

// --- Progress ----------------------------------------------------------------------------------

TransitionUniqueData* BlendSetupDefaultTransition::Data(BlendSetupInstance* instance) const {
  return static_cast<TransitionUniqueData*>(instance->GetUniqueData(this));
}

// Rewinds the progress and clears the target state's sync index, so the target does not carry one
// over from an earlier run. The wildcard source is left alone, so it may be set before or after
// this call.
void BlendSetupDefaultTransition::OnStart(BlendSetupInstance* instance) {
  if (TransitionUniqueData* d = Data(instance)) {
    d->blendWeight = 0.0f;
    d->elapsedTime = 0.0f;
    d->done = 0;
  }
  if (NodeUniqueData* target = m_targetState ? m_targetState->FindUniqueNodeData(instance) : nullptr) {
    target->SetSyncIndex(-1);
  }
}

// Leaves elapsedTime unchanged, so a following Update works out weight and done again from the
// time actually elapsed.
void BlendSetupDefaultTransition::SetFinished(BlendSetupInstance* instance) {
  if (TransitionUniqueData* d = Data(instance)) {
    d->blendWeight = 1.0f;
    d->done = 1;
  }
}

bool BlendSetupDefaultTransition::IsDone(BlendSetupInstance* instance) const {
  const TransitionUniqueData* d = Data(instance);
  return d && d->done != 0;
}

float BlendSetupDefaultTransition::GetBlendWeight(BlendSetupInstance* instance) const {
  const TransitionUniqueData* d = Data(instance);
  return d ? d->blendWeight : 0.0f;
}

void BlendSetupDefaultTransition::SetWildcardSource(BlendSetupInstance* instance, BlendSetupNode* state) {
  if (TransitionUniqueData* d = Data(instance)) {
    d->wildcardSource = state;
  }
}

// A wildcard has a different source in each instance, so it is read from the instance's data and
// is null until SetWildcardSource has been called. Ordinary transitions share the one source
// state.
BlendSetupNode* BlendSetupDefaultTransition::GetSourceNode(BlendSetupInstance* instance) const {
  if (GetIsWildcard()) {
    const TransitionUniqueData* d = Data(instance);
    return d ? d->wildcardSource : nullptr;
  }
  return m_sourceState;
}

void BlendSetupDefaultTransition::Update(BlendSetupInstance* instance, float timeDelta) {
  TransitionUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  const float blendTime = GetBlendTime();
  d->elapsedTime += std::isfinite(timeDelta) ? timeDelta : 0.0f;
  // Strictly greater: landing exactly on the blend time gives weight 1 but leaves done at 0 until
  // a later step goes past it.
  if (d->elapsedTime > blendTime) {
    d->elapsedTime = blendTime;
    d->done = 1;
  } else {
    d->done = 0;
  }
  // Blend times near zero skip the division and give full weight at once.
  d->blendWeight = blendTime > 0.000001f ? d->elapsedTime / blendTime : 1.0f;
  // A negative time step can take elapsedTime below zero; the weight still stays within 0 to 1.
  if (d->blendWeight < 0.0f) {
    d->blendWeight = 0.0f;
  }
}

// Any interpolation value other than 1 returns the weight unchanged. Otherwise this is a cubic
// Hermite curve from 0 to 1 whose start and end slopes are one minus the smoothness settings. With
// both at 0 the terms cancel to w, a straight line; with both at 1 it is 3w²-2w³. The defaults,
// ease-in 0 and ease-out 1, turn 0.5 into 0.625.
float BlendSetupDefaultTransition::ApplyInterpolation(float w) const {
  if (GetFloat(ATTRIB_INTERPOLATION) != 1.0f) {
    return w;
  }
  const float in = 1.0f - GetFloat(ATTRIB_EASEIN);
  const float out = 1.0f - GetFloat(ATTRIB_EASEOUT);
  const float w2 = w * w;
  const float w3 = w2 * w;
  return in * (w3 - 2.0f * w2 + w) + (3.0f * w2 - 2.0f * w3) + out * (w3 - w2);
}

void BlendSetupDefaultTransition::BlendPoses(BlendSetupInstance* instance, const Pose& sourcePose, const Pose& targetPose,
                                             Pose& outPose) const {
  const float w = ApplyInterpolation(GetBlendWeight(instance));
  // The source is copied first, so the output is the plain source pose whenever the blend below is
  // skipped. outPose must not be the same object as targetPose, or this copy would overwrite the
  // target before it is read.
  outPose = sourcePose;
  const ActorInstance* actor = instance->GetActorInstance();
  // Both poses must cover the actor's nodes (an input that output nothing is left as it is).
  const uint32_t needed = actor && actor->GetActor() ? actor->GetActor()->GetNumNodes() : 0xFFFFFFFFu;
  if (actor && targetPose.GetNumTransforms() >= needed && outPose.GetNumTransforms() >= needed) {
    outPose.Blend(targetPose, w, actor);
  }
}

// Uses the same eased weight as BlendPoses, so the movement of the character stays in step with
// its pose. The result remains a default Transform if either state or its instance data is
// missing.
void BlendSetupDefaultTransition::BlendMotionExtractionDelta(BlendSetupInstance* instance, Transform& outDelta) const {
  outDelta = Transform();
  BlendSetupNode* source = GetSourceNode(instance);
  if (!source || !m_targetState) {
    return;
  }
  // Both states must refresh their deltas before they are read below; otherwise the blend would
  // use whatever was stored earlier.
  source->UpdateMotionExtractionDelta(instance);
  m_targetState->UpdateMotionExtractionDelta(instance);
  const NodeUniqueData* s = source->FindUniqueNodeData(instance);
  const NodeUniqueData* t = m_targetState->FindUniqueNodeData(instance);
  if (!s || !t) {
    return;
  }
  outDelta = s->GetTrajectoryDelta();
  outDelta.Blend(t->GetTrajectoryDelta(), ApplyInterpolation(GetBlendWeight(instance)));
}

}  // namespace AnimKit
