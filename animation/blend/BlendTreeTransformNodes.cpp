/*
 * Moves and turns one named bone on top of an incoming pose. One node derives the offset directly
 * from its input amounts; the other adds a small step per evaluation and keeps the running total.
 * Both follow the same path in Output: LookUp turns the bone name into an index, StartPose fills
 * the node's pose, and the connected rotation and translation ports then change that bone. Index,
 * total and time step live in a per-instance record, so UpdateUniqueData has to create it first,
 * and the accumulating node also needs Update to store the time step before Output.
 */
#include "animation/blend/BlendTreeTransformNodes.h"

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/blend/BlendSetupInstance.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;

namespace {

// The largest finite float; used with both signs it leaves a vector setting with no practical
// limit.
constexpr float kTransformMax = 3.4028235e38f;
constexpr float kDegToRad = 0.017453292519943295f;

void VectorSetting(BlendSetupObject* o, const char* display, const char* internal, const char* description) {
  AttributeSettings* s = o->RegisterAttribute(display, internal, description, 7);
  s->SetDefaultValue(CreateAttributeVector3(0.0f, 0.0f, 0.0f));
  s->SetMinValue(CreateAttributeVector3(-kTransformMax, -kTransformMax, -kTransformMax));
  s->SetMaxValue(CreateAttributeVector3(kTransformMax, kTransformMax, kTransformMax));
}

// Shared by both constructors so that their port layouts stay the same. Port 0 is the one
// StartPose reads. The output port is given the address of the node's own pose member, so the pose
// must live as long as the node does.
void RegisterTransformPorts(BlendSetupNode* node, Pose* pose) {
  node->SetNumInputPorts(4);
  node->SetInputPort("Input Pose", 0, AttributePose::TYPE_ID_VALUE, 0);
  node->SetInputPortAsNumber("Translation", 1, 1);
  node->SetInputPortAsNumber("Rotation", 2, 2);
  node->SetInputPortAsNumber("Scale", 3, 3);
  node->SetNumOutputPorts(1);
  node->SetOutputPortAsPose("Output Pose", 0, pose, 0);
}

// Looks the named bone up while the record asks for it.
template <typename Record>
void LookUp(const BlendSetupObject* node, uint32_t nameAttribute, BlendSetupInstance* instance, Record& d) {
  // Output calls this on every evaluation, so the search by name is skipped until something sets
  // the flag again.
  if (!d.needsLookup) {
    return;
  }
  d.nodeIndex = -1;
  // Cleared before the search and not only on success: a name that matches nothing is then
  // searched once, not on every Output. The bone stays unfound until UpdateUniqueData or a load
  // asks again.
  d.needsLookup = false;
  d.found = false;
  const ActorInstance* actor = instance->GetActorInstance();
  const int32_t index = actor ? actor->GetActor()->FindNodeIndexByName(TextAttribute(node, nameAttribute)) : -1;
  if (index >= 0) {
    d.nodeIndex = index;
    d.found = true;
  }
}

// The input pose (or the bind pose without one) into the node's own pose; false when the node
// has no bone to change, which leaves the bind pose.
template <typename Record>
bool StartPose(BlendSetupNode* node, BlendSetupInstance* instance, Record* d, Pose& pose) {
  // Accepts a null record, so callers may dereference theirs only after this function returned
  // true. The index is also tested against the pose's own transform count, which means the pose
  // has to be set up for the actor beforehand.
  if (!d || !d->found || d->nodeIndex < 0 || static_cast<uint32_t>(d->nodeIndex) >= pose.GetNumTransforms()) {
    BlendSetupNode::OutputBindPose(instance, pose);
    return false;
  }
  BlendSetupNode* source = SourceAt(node, 0);
  const Pose* in = nullptr;
  if (source) {
    // The source must be evaluated before its pose is fetched, or the port would still show an
    // earlier result.
    source->Output(instance);
    in = PoseOf(node, 0);
  }
  // A pose with another number of transforms belongs to a different skeleton layout, where the
  // bone index could point at the wrong bone or past the end. The bind pose is used in that case,
  // as it is when the port is unconnected or carries no pose.
  if (in && in->GetNumTransforms() == pose.GetNumTransforms()) {
    pose = *in;
  } else {
    BlendSetupNode::OutputBindPose(instance, pose);
  }
  // Tested again because the pose was just rewritten and its transform count may have changed.
  return static_cast<uint32_t>(d->nodeIndex) < pose.GetNumTransforms();
}

// The indices follow the order of the translation and rotation choices: 0 is X, 1 is Y, 2 is Z,
// and an unknown index falls back to X. The scaling choices begin with a uniform entry, so their
// numbers are shifted by one and do not fit this function.
Vector3 Axis(int32_t index) {
  switch (index) {
    case 1: return {0.0f, 1.0f, 0.0f};
    case 2: return {0.0f, 0.0f, 1.0f};
    default: return {1.0f, 0.0f, 0.0f};
  }
}

}  // namespace

// --- Records -----------------------------------------------------------------------------------

void TransformNodeUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteInt32(nodeIndex);
  out.WriteByte(found ? 1 : 0);
}

void TransformNodeUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  // The saved index and found byte are read only to move the reader past them. An index is tied to
  // one actor's node order, so the bone is looked up by name again instead.
  in.ReadInt32();
  in.ReadByte();
  if (in.HasBuffer()) {
    needsLookup = true;
  }
}

void AccumTransformUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteTransform(accumulated);
  out.WriteFloat(timeStep);
  out.WriteInt32(nodeIndex);
  out.WriteByte(found ? 1 : 0);
}

void AccumTransformUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  const Transform t = in.ReadTransform();
  const float step = in.ReadFloat();
  in.ReadInt32();
  in.ReadByte();
  if (!in.HasBuffer()) {
    return;
  }
  // The total feeds into itself on each step, so a single NaN or infinity loaded here would never
  // leave it. Such a record starts again from a default Transform, and a negative or non-finite
  // time step becomes zero.
  const bool finite = std::isfinite(t.rotation.x) && std::isfinite(t.rotation.y) && std::isfinite(t.rotation.z) &&
                      std::isfinite(t.rotation.w) && std::isfinite(t.position.x) && std::isfinite(t.position.y) &&
                      std::isfinite(t.position.z);
  accumulated = finite ? t : Transform();
  timeStep = std::isfinite(step) && step > 0.0f ? step : 0.0f;
  needsLookup = true;
}

// --- Transform ---------------------------------------------------------------------------------

BlendTreeTransformNode::BlendTreeTransformNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  RegisterTransformPorts(this, &m_outputPose);
}

void BlendTreeTransformNode::RegisterAttributes() {
  RegisterAttribute("Node", "node", "The node to apply the transform to.", 17)->SetDefaultValue(CreateAttributeString(""));
  VectorSetting(this, "Min Translation", "minTranslation", "The minimum translation value, used when the input translation amount equals zero.");
  VectorSetting(this, "Max Translation", "maxTranslation", "The maximum translation value, used when the input translation amount equals one.");
  // With the default limits of -180 and 180 degrees about Y, an amount of 0.5 gives no turn, and
  // 0.75 gives -180 * 0.25 + 180 * 0.75 = 90 degrees.
  RegisterAttribute("Min Rotation", "minRotation", "The minimum rotation value, in degrees, used when the input rotation amount equals zero.", 18)
      ->SetDefaultValue(CreateAttributeRotation(Vector3(0.0f, -180.0f, 0.0f)));
  RegisterAttribute("Max Rotation", "maxRotation", "The maximum rotation value, in degrees, used when the input rotation amount equals one.", 18)
      ->SetDefaultValue(CreateAttributeRotation(Vector3(0.0f, 180.0f, 0.0f)));
  VectorSetting(this, "Min Scale", "minScale", "The minimum scale value, used when the input scale amount equals zero.");
  VectorSetting(this, "Max Scale", "maxScale", "The maximum scale value, used when the input scale amount equals one.");
}

BlendSetupObject* BlendTreeTransformNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeTransformNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void BlendTreeTransformNode::InitForInstance(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    m_outputPose.InitForActorInstance(actor);
  }
}

void BlendTreeTransformNode::UpdateUniqueData(BlendSetupInstance* instance) {
  auto* d = instance->FindOrCreateUniqueData<TransformNodeUniqueData>(this);
  if (!d) {
    return;
  }
  // Forces a fresh search even if a bone was found before, so a changed node name takes effect.
  d->needsLookup = true;
  LookUp(this, ATTRIB_NODE, instance, *d);
}

// Takes radians and combines half-angle terms for a turn about X, then Y, then Z, all about fixed
// axes. For (0, pi/2, 0) only the Y terms remain and the result is about (0, 0.707, 0, 0.707),
// with w last.
Quaternion BlendTreeTransformNode::EulerToQuaternion(const Vector3& a) {
  const float cx = std::cos(a.x * 0.5f), sx = std::sin(a.x * 0.5f);
  const float cy = std::cos(a.y * 0.5f), sy = std::sin(a.y * 0.5f);
  const float cz = std::cos(a.z * 0.5f), sz = std::sin(a.z * 0.5f);
  return {cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx, sz * cy * cx - cz * sy * sx, sz * sy * sx + cz * cy * cx};
}

void BlendTreeTransformNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  auto* d = static_cast<TransformNodeUniqueData*>(instance->GetUniqueData(this));
  if (d) {
    LookUp(this, ATTRIB_NODE, instance, *d);
  }
  if (!StartPose(this, instance, d, m_outputPose)) {
    return;
  }
  Transform& t = m_outputPose.GetTransform(static_cast<uint32_t>(d->nodeIndex));
  if (BlendSetupNode* rotation = SourceAt(this, INPUTPORT_ROTATION)) {
    rotation->Output(instance);
    const float k = Clamp01(Number(this, INPUTPORT_ROTATION));
    const Vector3 lo = RotationAngles(this, ATTRIB_MINROTATION);
    const Vector3 hi = RotationAngles(this, ATTRIB_MAXROTATION);
    // The mix is done on the angles in degrees and converted once at the end, so limits further
    // apart than 180 degrees still sweep the whole range instead of taking the shorter way round.
    const Vector3 angles = (lo * (1.0f - k) + hi * k) * kDegToRad;
    t.rotation = t.rotation * EulerToQuaternion(angles);
  }
  if (BlendSetupNode* translation = SourceAt(this, INPUTPORT_TRANSLATION)) {
    translation->Output(instance);
    const float k = Clamp01(Number(this, INPUTPORT_TRANSLATION));
    // Adds to the position from the input pose and does not replace it. With limits (0, 0, 0) and
    // (10, 0, 0), an amount of 0.25 moves the bone 2.5 along X.
    t.position += VectorAttribute(this, ATTRIB_MINTRANSLATION) * (1.0f - k) + VectorAttribute(this, ATTRIB_MAXTRANSLATION) * k;
  }
}

// --- AccumTransform ----------------------------------------------------------------------------

BlendTreeAccumTransformNode::BlendTreeAccumTransformNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  RegisterTransformPorts(this, &m_outputPose);
}

void BlendTreeAccumTransformNode::RegisterAttributes() {
  RegisterAttribute("Node", "node", "The node to apply the transform to.", 17)->SetDefaultValue(CreateAttributeString(""));
  auto combo = [this](const char* display, const char* internal, const char* description,
                      std::initializer_list<const char*> choices) {
    AttributeSettings* s = RegisterAttribute(display, internal, description, 4);
    // The order of the choices matters, since the attribute stores the index of the chosen entry.
    for (const char* c : choices) {
      s->AddComboValue(c);
    }
    s->SetDefaultValue(CreateAttributeInt32(0));
  };
  combo("Translation Axis", "translateAxis", "The local axis to translate along.", {"X Axis", "Y Axis", "Z Axis"});
  combo("Rotation Axis", "rotateAxis", "The local axis to rotate around.", {"X Axis", "Y Axis", "Z Axis"});
  combo("Scaling Axis", "scaleAxis", "The local axis to scale along.", {"All Axes (uniform scaling)", "X Axis", "Y Axis", "Z Axis"});
  auto speed = [this](const char* display, const char* internal, const char* description) {
    AttributeSettings* s = RegisterAttribute(display, internal, description, 0);
    s->SetDefaultValue(CreateAttributeFloat(1.0f));
    s->SetMinValue(CreateAttributeFloat(0.0f));
    s->SetMaxValue(CreateAttributeFloat(100.0f));
  };
  speed("Translate Speed", "translateSpeed", "The translation speed factor.");
  speed("Rotate Speed", "rotateSpeed", "The rotation speed factor.");
  speed("Scale Speed", "scaleSpeed", "The scale speed factor.");
  RegisterAttribute("Invert Translation", "invertTranslate", "Invert the translation direction?", 5)
      ->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Invert Rotation", "invertRotate", "Invert the rotation direction?", 5)->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Invert Scaling", "invertScale", "Invert the scaling direction?", 5)->SetDefaultValue(CreateAttributeBool(false));
}

BlendSetupObject* BlendTreeAccumTransformNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeAccumTransformNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

void BlendTreeAccumTransformNode::UpdateUniqueData(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    m_outputPose.InitForActorInstance(actor);
  }
  auto* d = instance->FindOrCreateUniqueData<AccumTransformUniqueData>(this);
  if (!d) {
    return;
  }
  // Only marks the record; the search itself happens in the next Output.
  d->needsLookup = true;
  const int32_t axes[3] = {IntAttribute(this, ATTRIB_TRANSLATEAXIS), IntAttribute(this, ATTRIB_ROTATEAXIS),
                           IntAttribute(this, ATTRIB_SCALEAXIS)};
  // What was gathered along the old axes would otherwise stay in the total after the switch.
  // Changing a speed or an invert setting does not clear it.
  if (axes[0] != m_lastAxes[0] || axes[1] != m_lastAxes[1] || axes[2] != m_lastAxes[2]) {
    for (int i = 0; i < 3; ++i) {
      m_lastAxes[i] = axes[i];
    }
    d->accumulated = Transform();
  }
}

void BlendTreeAccumTransformNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (instance->GetIsObjectFlagEnabled(this, FLAG_UPDATE)) {
    return;
  }
  BlendSetupNode::Update(instance, timeDelta);
  if (auto* d = static_cast<AccumTransformUniqueData*>(instance->GetUniqueData(this))) {
    // A negative, NaN or infinite delta is stored as zero, which makes the next Output hold the
    // total where it is.
    d->timeStep = std::isfinite(timeDelta) && timeDelta > 0.0f ? timeDelta : 0.0f;
  }
}

void BlendTreeAccumTransformNode::Output(BlendSetupInstance* instance) {
  // This guard matters more here than for a plain offset: if several nodes read this one, each
  // further call would advance the total again for the same time step.
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  auto* d = static_cast<AccumTransformUniqueData*>(instance->GetUniqueData(this));
  if (d) {
    LookUp(this, ATTRIB_NODE, instance, *d);
  }
  if (!StartPose(this, instance, d, m_outputPose)) {
    return;
  }
  Transform& t = m_outputPose.GetTransform(static_cast<uint32_t>(d->nodeIndex));
  if (BlendSetupNode* rotation = SourceAt(this, INPUTPORT_ROTATION)) {
    rotation->Output(instance);
    const float s = BoolAttribute(this, ATTRIB_INVERTROTATE) ? -1.0f : 1.0f;
    // An input of 0.5 is the resting point; 0 and 1 give -180 and 180 degrees, and the invert
    // setting swaps the direction.
    const float angle = (Clamp01(Number(this, INPUTPORT_ROTATION)) - 0.5f) * 360.0f * s * kDegToRad;
    const Quaternion q = Quaternion::FromAxisAngle(Axis(IntAttribute(this, ATTRIB_ROTATEAXIS)), angle);
    const float k = d->timeStep * FloatAttribute(this, ATTRIB_ROTATESPEED);
    // Blends from no rotation towards q by k, then normalises because a linear mix is shorter than
    // unit length. With input 1, speed 1 and a time step of 0.02, the mix is 0.98 of identity and
    // 0.02 of a half turn, which comes to about 2.3 degrees for this step.
    const Quaternion step = (Quaternion() * (1.0f - k) + q * k).Normalized();
    d->accumulated.rotation = d->accumulated.rotation * step;
    t.rotation = (t.rotation * d->accumulated.rotation).Normalized();
  }
  if (BlendSetupNode* translation = SourceAt(this, INPUTPORT_TRANSLATION)) {
    translation->Output(instance);
    const float s = BoolAttribute(this, ATTRIB_INVERTTRANSLATE) ? -1.0f : 1.0f;
    const float k = d->timeStep * FloatAttribute(this, ATTRIB_TRANSLATESPEED);
    // As with rotation, 0.5 stands still and lower values run backwards. Input 1 with speed 4 and
    // a time step of 0.25 adds 0.5 * 1 = 0.5 units. The total grows only while the port is
    // connected, and without a connection it is kept but not applied.
    d->accumulated.position += Axis(IntAttribute(this, ATTRIB_TRANSLATEAXIS)) *
                               ((Clamp01(Number(this, INPUTPORT_TRANSLATION)) - 0.5f) * s * k);
    t.position += d->accumulated.position;
  }
}

}  // namespace AnimKit
