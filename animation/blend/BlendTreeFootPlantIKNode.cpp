/*
 * Keeps the feet of a pose on the ground: the input pose is copied, the pelvis is raised or
 * lowered, and each leg is then bent by two-link IK towards the ground a ray finds. The pelvis
 * comes first because its height decides how far each foot has to move. LookUp resolves node names
 * to indices in the instance's record, while the output pose and the matrix arrays belong to the
 * node and are refilled as the steps go on. If a leg cannot be resolved, the input pose passes
 * through unchanged.
 */
#include "animation/blend/BlendTreeFootPlantIKNode.h"

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/actor/TwoLinkIKSolver.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/blend/BlendTreeTwoLinkIKNode.h"
#include "animation/mcore/Core.h"
#include "animation/motion/EventManager.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;
using namespace IKChain;

namespace {

// The coordinate system's up axis index (Y with the game's system).
int UpIndex() {
  // Without a coordinate system the up axis falls back to index 1.
  const CoordinateSystemConverter* cs = GetCoordinateSystem();
  return cs ? static_cast<int>(cs->GetUpIndex()) : 1;
}

}  // namespace

void FootPlantIKUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteByte(legs[0].valid ? 1 : 0);
  out.WriteByte(legs[1].valid ? 1 : 0);
}

// The two bytes are read to keep the stream in step with WriteFields and then dropped: LookUp
// works out validity again together with the indices, which are not stored.
void FootPlantIKUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  in.ReadByte();
  in.ReadByte();
  if (in.HasBuffer()) {
    needsLookup = true;
  }
}

BlendTreeFootPlantIKNode::BlendTreeFootPlantIKNode(BlendSetup* blendSetup, const char* name)
    : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(3);
  SetInputPort("Pose", INPUTPORT_POSE, AttributePose::TYPE_ID_VALUE, 0);
  SetInputPortAsNumber("Foot Offset", INPUTPORT_FOOTOFFSET, PORTID_FOOTOFFSET);
  SetInputPortAsNumber("Weight", INPUTPORT_WEIGHT, PORTID_WEIGHT);
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeFootPlantIKNode::RegisterAttributes() {
  auto text = [this](const char* display, const char* internal, const char* description) {
    RegisterAttribute(display, internal, description, 17)->SetDefaultValue(CreateAttributeString(""));
  };
  // The names of a leg stand together as foot, effector and bend direction, because LookUp reaches
  // the last two as base + 1 and base + 2.
  text("Left Foot", "leftFootNode", "The left foot node. Its parent is the knee, the knee's parent the hip.");
  text("Left End Effector", "leftEndEffectorNode", "The optional node below the left foot that must touch the ground.");
  text("Left Bend Dir Node", "leftBendDirNode", "The optional node giving the left knee's bend direction.");
  text("Right Foot", "rightFootNode", "The right foot node. Its parent is the knee, the knee's parent the hip.");
  text("Right End Effector", "rightEndEffectorNode", "The optional node below the right foot that must touch the ground.");
  text("Right Bend Dir Node", "rightBendDirNode", "The optional node giving the right knee's bend direction.");
  text("Pelvis Node", "pelvisNode", "The optional pelvis node, moved up or down so that the feet can reach the ground.");
  RegisterAttribute("Displace Pelvis", "displacePelvis", "Allow lowering the pelvis?", 5)->SetDefaultValue(CreateAttributeBool(true));
}

BlendSetupObject* BlendTreeFootPlantIKNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeFootPlantIKNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

FootPlantIKUniqueData* BlendTreeFootPlantIKNode::Data(BlendSetupInstance* instance) const {
  return static_cast<FootPlantIKUniqueData*>(instance->GetUniqueData(this));
}

void BlendTreeFootPlantIKNode::UpdateUniqueData(BlendSetupInstance* instance) {
  FootPlantIKUniqueData* d = instance->FindOrCreateUniqueData<FootPlantIKUniqueData>(this);
  if (!d) {
    return;
  }
  d->needsLookup = true;
  LookUp(instance, *d);
}

void BlendTreeFootPlantIKNode::InitForInstance(BlendSetupInstance* instance) { OutputBindPose(instance, m_outputPose); }

void BlendTreeFootPlantIKNode::LookUp(BlendSetupInstance* instance, FootPlantIKUniqueData& d) const {
  if (!d.needsLookup) {
    return;
  }
  // Cleared before the search, so a name that is not found is not searched for on each Output;
  // UpdateUniqueData or ReadFields asks again.
  d.needsLookup = false;
  const ActorInstance* actorInstance = instance->GetActorInstance();
  const Actor* actor = actorInstance ? actorInstance->GetActor() : nullptr;
  d.pelvis = actor ? actor->FindNodeIndexByName(TextAttribute(this, ATTRIB_PELVIS)) : -1;
  for (uint32_t side = 0; side < 2; ++side) {
    FootPlantLeg& leg = d.legs[side];
    // Reset first, so a leg that drops out below keeps no index or chain from an earlier lookup.
    leg.hip = leg.knee = leg.foot = leg.endEffector = leg.bendDir = -1;
    leg.effectorChain.Clear(false);
    leg.bendDirChain.Clear(false);
    leg.effectorList.Clear(false);
    leg.valid = false;
    if (!actor) {
      continue;
    }
    const uint32_t base = side == 0 ? ATTRIB_LEFTFOOT : ATTRIB_RIGHTFOOT;
    const int32_t foot = actor->FindNodeIndexByName(TextAttribute(this, base));
    const int32_t knee = foot >= 0 ? actor->GetNode(static_cast<uint32_t>(foot))->GetParentIndex() : -1;
    const int32_t hip = knee >= 0 ? actor->GetNode(static_cast<uint32_t>(knee))->GetParentIndex() : -1;
    // A foot needs two ancestors. If its parent is the root, the knee is the root, the hip is -1
    // and the leg stays invalid.
    if (hip < 0) {
      continue;
    }
    leg.foot = foot;
    leg.knee = knee;
    leg.hip = hip;
    leg.endEffector = actor->FindNodeIndexByName(TextAttribute(this, base + 1));
    actor->CollectParentChain(static_cast<uint32_t>(leg.endEffector >= 0 ? leg.endEffector : foot), leg.effectorChain);
    leg.bendDir = actor->FindNodeIndexByName(TextAttribute(this, base + 2));
    if (leg.bendDir >= 0) {
      actor->CollectParentChain(static_cast<uint32_t>(leg.bendDir), leg.bendDirChain);
    }
    // Without an end effector the foot takes its place and the list stays empty. With one, the leg
    // is valid if BuildEffectorList succeeds.
    leg.valid = leg.endEffector < 0 ||
                BuildEffectorList(actor, static_cast<uint32_t>(leg.endEffector), static_cast<uint32_t>(foot), leg.effectorList);
  }
}

// Casts along the up axis from the given point to the height downTo, asking the event manager for
// the intersection. hit is written on success alone.
bool BlendTreeFootPlantIKNode::CastDown(ActorInstance* actor, const Vector3& from, float downTo, Vector3& hit) {
  EventManager* events = GetEventManager();
  if (!events) {
    return false;
  }
  Vector3 to = from;
  to[UpIndex()] = downTo;
  RayIntersectionResult result;
  result.actorInstance = actor;
  events->OnRayIntersectionTest(from, to, &result);
  if (!result.hit) {
    return false;
  }
  hit = Finite(result.point);
  return true;
}

void BlendTreeFootPlantIKNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  BlendSetupNode* source = SourceAt(this, INPUTPORT_POSE);
  if (!source) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  float w = 1.0f;
  if (BlendSetupNode* weight = SourceAt(this, INPUTPORT_WEIGHT)) {
    weight->Output(instance);
    w = Clamp01(Number(this, INPUTPORT_WEIGHT));
  }
  source->Output(instance);
  const Pose* input = PoseOf(this, INPUTPORT_POSE);
  // The copy comes before the tests for leaving, so a weight of 0 or a disabled node gives the
  // input pose. input still points at the source's pose, from which PlantLeg blends.
  if (input) {
    m_outputPose = *input;
  } else {
    OutputBindPose(instance, m_outputPose);
  }
  if (w < 1e-6f || GetIsDisabled() || !input) {
    return;
  }
  FootPlantIKUniqueData* d = Data(instance);
  ActorInstance* actor = instance->GetActorInstance();
  // The actor's node indices are used on the pose below, so both need the same count.
  if (!d || !actor || m_outputPose.GetNumTransforms() != actor->GetActor()->GetNumNodes()) {
    return;
  }
  // A record just read from a stream has outdated indices, so the lookup precedes the validity
  // test. One invalid leg leaves the other leg and the pelvis alone too.
  LookUp(instance, *d);
  if (!d->legs[0].valid || !d->legs[1].valid) {
    return;
  }
  float offset = 0.0f;
  if (BlendSetupNode* o = SourceAt(this, INPUTPORT_FOOTOFFSET)) {
    o->Output(instance);
    offset = Number(this, INPUTPORT_FOOTOFFSET);
  }
  const int up = UpIndex();
  if (d->pelvis >= 0) {
    // Lift: the pelvis keeps at least its bind height above the ground below it.
    const uint32_t pelvis = static_cast<uint32_t>(d->pelvis);
    actor->UpdateGlobalMatricesForNodes(m_outputPose, m_locals, m_globals, d->legs[0].effectorChain, true);
    const Vector3 from = m_globals[pelvis].GetTranslation();
    Vector3 hit;
    if (m_globals.GetLength() > pelvis && CastDown(actor, from, from[up] - 100000.0f, hit)) {
      const float sq = (hit - from).SquareLength();
      const float dist = sq <= 1e-6f ? 0.0f : std::sqrt(sq);
      const Matrix* invBind = actor->GetTransformData().GetInvBindPoseMatrices();
      // With a bind height of 90 and ground 80 below, the pelvis goes up by 10. Without bind
      // matrices h is 0 and there is no lift. The Displace Pelvis attribute governs the lowering
      // below, not this step.
      const float h = invBind ? invBind[pelvis].Inversed().GetTranslation()[up] : 0.0f;
      if (dist < h) {
        m_outputPose.GetTransform(pelvis).position[up] += h - dist;
      }
    }
  }
  if (d->pelvis >= 0 && BoolAttribute(this, ATTRIB_DISPLACEPELVIS)) {
    // Lowering: by the largest gap (under 50) between a foot above its ground and that ground.
    float lower = 0.0f;
    for (FootPlantLeg& leg : d->legs) {
      actor->UpdateGlobalMatricesForNodes(m_outputPose, m_locals, m_globals, leg.effectorChain, true);
      Vector3 from = m_globals[static_cast<uint32_t>(leg.foot)].GetTranslation();
      const float footUp = from[up];
      // Starting at hip height lets the ray also find ground that lies above the foot.
      from[up] = m_globals[static_cast<uint32_t>(leg.hip)].GetTranslation()[up];
      Vector3 hit;
      if (CastDown(actor, from, -100000.0f, hit)) {
        // With the foot at 12, an offset of 2 and ground at 4, the gap is |4 - 10| = 6.
        const float gap = std::fabs(hit[up] - (footUp - offset));
        if (gap < 50.0f && footUp > hit[up] && gap > lower) {
          lower = gap;
        }
      }
    }
    // The larger gap wins, so the other foot can now be below its ground; PlantLeg raises it
    // again.
    if (lower > 1e-6f) {
      m_outputPose.GetTransform(static_cast<uint32_t>(d->pelvis)).position[up] -= lower;
    }
  }
  for (FootPlantLeg& leg : d->legs) {
    PlantLeg(actor, leg, input, offset, w);
  }
}

void BlendTreeFootPlantIKNode::PlantLeg(ActorInstance* actor, FootPlantLeg& leg, const Pose* input, float offset, float w) {
  const Actor* skeleton = actor->GetActor();
  const int up = UpIndex();
  const uint32_t hip = static_cast<uint32_t>(leg.hip);
  const uint32_t knee = static_cast<uint32_t>(leg.knee);
  const uint32_t foot = static_cast<uint32_t>(leg.foot);
  // The pelvis may have moved since the matrices were last computed, so the leg's chain is worked
  // out from the current pose.
  actor->UpdateGlobalMatricesForNodes(m_outputPose, m_locals, m_globals, leg.effectorChain, true);
  Vector3 bend;
  const Vector3 a = m_globals[hip].GetTranslation();
  if (leg.bendDir >= 0) {
    actor->UpdateGlobalMatricesForNodes(m_outputPose, m_locals, m_globals, leg.bendDirChain, true);
    bend = Normalized(m_globals[static_cast<uint32_t>(leg.bendDir)].GetTranslation() - a);
    // The bend node's chain went through the same arrays, so the leg's own chain is computed again
    // before it is used.
    actor->UpdateGlobalMatricesForNodes(m_outputPose, m_locals, m_globals, leg.effectorChain, true);
  } else {
    // Without a bend node the bend direction is the actor's own -Z axis, turned into world space.
    const Matrix& world = actor->PlacedWorldMatrix();
    bend = Normalized(world.TransformVector(Vector3(0.0f, 0.0f, -1.0f)));
  }
  UpdateEffectorList(skeleton, leg.effectorList, m_locals, m_globals);
  const uint32_t effector = leg.endEffector >= 0 ? static_cast<uint32_t>(leg.endEffector) : foot;
  const Vector3 b = m_globals[knee].GetTranslation();
  const Vector3 f = m_globals[effector].GetTranslation();
  Vector3 from = m_globals[foot].GetTranslation();
  const float footUp = from[up];
  from[up] = a[up];
  Vector3 hit;
  // A foot is raised but not pulled down. With the foot at 6 and an offset of 2, ground at 10
  // gives a goal of 12, while ground at 4 changes nothing, as 4 > 4 is false.
  if (!CastDown(actor, from, -100000.0f, hit) || !(hit[up] > footUp - offset)) {
    return;
  }
  Vector3 goal = hit;
  goal[up] += offset;
  const Vector3 newKnee = SolveTwoLinkIK(a, b, f, goal, bend);
  TurnJoint(m_globals[hip], Normalized(b - a), Normalized(newKnee - a));
  // A global matrix is the local one times the parent's, so hip, knee, foot and effector must
  // follow in this order. The effector is refreshed because the knee's turn is measured from its
  // new place.
  m_globals[knee] = m_locals[knee] * m_globals[hip];
  m_globals[foot] = m_locals[foot] * m_globals[knee];
  UpdateEffectorList(skeleton, leg.effectorList, m_locals, m_globals);
  const Vector3 b2 = m_globals[knee].GetTranslation();
  TurnJoint(m_globals[knee], Normalized(m_globals[effector].GetTranslation() - b2), Normalized(goal - b2));
  m_globals[foot] = m_locals[foot] * m_globals[knee];
  const int32_t hipParent = skeleton->GetNode(hip)->GetParentIndex();
  if (hipParent >= 0) {
    WriteLocal(m_outputPose, hip, m_globals[hip], m_globals[static_cast<uint32_t>(hipParent)], m_locals);
  }
  // The turned matrices go back into the pose as local transforms. The foot's is not written: it
  // keeps its local transform and is carried along by the knee.
  WriteLocal(m_outputPose, knee, m_globals[knee], m_globals[hip], m_locals);
  // A weight of 0.25 leaves the joints a quarter of the way from the input pose to the planted
  // one; from 0.999 up the planted pose stands as it is.
  if (w < 0.999f) {
    for (uint32_t node : {hip, knee, foot}) {
      Transform blended = input->GetTransform(node);
      blended.Blend(m_outputPose.GetTransform(node), w);
      m_outputPose.GetTransform(node) = blended;
    }
  }
}

}  // namespace AnimKit
