#include "animation/blend/BlendTreeTwoLinkIKNode.h"

#include <cassert>
#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/actor/TwoLinkIKSolver.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/blend/BlendSetupInstance.h"
#include "kiv/core/RowProduct.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;

// --- Chain helpers -----------------------------------------------------------------------------

namespace IKChain {

Matrix TurnMatrix(const Vector3& u, const Vector3& v) {
  if (u.Cross(v).SquareLength() < 1e-6f) {
    return Matrix();
  }
  return Matrix::FromQuatTrans(Quaternion::ShortestArc(u, v), Vector3(0.0f, 0.0f, 0.0f));
}

void TurnJoint(Matrix& world, const Vector3& from, const Vector3& to) {
  const Vector3 keep = world.GetTranslation();
  world = world * TurnMatrix(from, to);
  world.SetTranslation(keep);
}

bool BuildEffectorList(const Actor* actor, uint32_t endEffector, uint32_t endNode, Array<uint32_t>& out) {
  out.Clear(false);
  int32_t node = static_cast<int32_t>(endEffector);
  while (node >= 0 && static_cast<uint32_t>(node) != endNode) {
    out.Add(static_cast<uint32_t>(node));
    node = actor->GetNode(static_cast<uint32_t>(node))->GetParentIndex();
  }
  return node >= 0;
}

void WriteLocal(Pose& pose, uint32_t node, const Matrix& world, const Matrix& parentWorld, Array<Matrix>& locals) {
  WriteLocalUnder(pose, node, world, parentWorld.Inversed(), locals);
}

void WriteLocalUnder(Pose& pose, uint32_t node, const Matrix& world, const Matrix& parentInverse, Array<Matrix>& locals) {
  locals[node] = WritePoseLocal(pose, node, world, parentInverse);
}

Matrix WritePoseLocal(Pose& pose, uint32_t node, const Matrix& world, const Matrix& parentInverse) {
  const Matrix local = world * parentInverse;
  Transform& t = pose.GetTransform(node);
  t.rotation = local.GetRotation().Normalized();
  t.position = local.GetTranslation();
  return local;
}

}  // namespace IKChain

using namespace IKChain;

namespace {
// A switch of the node: a bool attribute's own value, as its reading as a number compared with zero
// gives it; any other attribute read that way.
bool Switch(const BlendSetupObject* node, uint32_t index) {
  const Attribute* a = AttributeAt(node, index);
  if (a && a->GetType() == AttributeBool::TYPE_ID_VALUE) {
    return static_cast<const AttributeBool*>(a)->GetValue();
  }
  return BoolAttribute(node, index);
}
}  // namespace

// --- Record ------------------------------------------------------------------------------------

void TwoLinkIKUniqueData::WriteFields(UniqueDataWriter& out) const {
  NodeUniqueData::WriteFields(out);
  out.WriteByte(valid ? 1 : 0);
}

void TwoLinkIKUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  in.ReadByte();
  if (in.HasBuffer()) {
    needsLookup = true;
  }
}

// --- Node --------------------------------------------------------------------------------------

BlendTreeTwoLinkIKNode::BlendTreeTwoLinkIKNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(5);
  SetInputPort("Pose", INPUTPORT_POSE, AttributePose::TYPE_ID_VALUE, INPUTPORT_POSE);
  SetInputPort("Goal Pos", INPUTPORT_GOALPOS, AttributeVector3::TYPE_ID_VALUE, INPUTPORT_GOALPOS);
  SetInputPort("Goal Rot", INPUTPORT_GOALROT, AttributeRotation::TYPE_ID_VALUE, INPUTPORT_GOALROT);
  SetInputPort("Bend Dir", INPUTPORT_BENDDIR, AttributeVector3::TYPE_ID_VALUE, INPUTPORT_BENDDIR);
  if (Attribute* bend = GetInputPort(INPUTPORT_BENDDIR).value) {
    if (bend->GetType() == AttributeVector3::TYPE_ID_VALUE) {
      static_cast<AttributeVector3*>(bend)->SetValue(Vector3(1.0f, 0.0f, 0.0f));
    }
  }
  SetInputPortAsNumber("Weight", INPUTPORT_WEIGHT, INPUTPORT_WEIGHT);
  SetNumOutputPorts(1);
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeTwoLinkIKNode::RegisterAttributes() {
  auto text = [this](const char* display, const char* internal, const char* description) {
    RegisterAttribute(display, internal, description, 17)->SetDefaultValue(CreateAttributeString(""));
  };
  auto flag = [this](const char* display, const char* internal, const char* description, bool value) {
    RegisterAttribute(display, internal, description, 5)->SetDefaultValue(CreateAttributeBool(value));
  };
  text("End Node", "endNode", "The end node name of the chain, for example the foot, or hand.");
  text("End Effector", "endEffectorNode", "The end effector node, which represents the node that actually tries to reach the goal. This is probably also the hand, or a child node of it for example. If not set, the end node is used.");
  RegisterAttribute("Align To", "alignNode", "The node to align the end node to. This basically sets the goal to this node.", 19)
      ->SetDefaultValue(CreateAttributeGoalNode());
  text("Bend Dir Node", "bendDirNode", "The optional node to control the bend direction. The vector from the start node to the bend dir node will be used as bend direction.");
  flag("Enable Rotation Goal", "rotationEnabled", "Enable the goal orientation?", false);
  flag("Relative Bend Dir", "relativeBendDir", "Use a relative (to the actor instance) bend direction, instead of world space?", true);
  flag("Extract Bend Dir", "extractBendDir", "Extract the bend direction from the input pose instead of using the bend dir input value?", false);
}

BlendSetupObject* BlendTreeTwoLinkIKNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeTwoLinkIKNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

TwoLinkIKUniqueData* BlendTreeTwoLinkIKNode::Data(BlendSetupInstance* instance) const {
  return static_cast<TwoLinkIKUniqueData*>(instance->GetUniqueData(this));
}

int32_t BlendTreeTwoLinkIKNode::AlignDepth() const {
  const Attribute* goal = AttributeAt(this, ATTRIB_ALIGNNODE);
  return goal && goal->GetType() == AttributeGoalNode::TYPE_ID_VALUE
             ? static_cast<const AttributeGoalNode*>(goal)->GetParentDepth()
             : -1;
}

ActorInstance* BlendTreeTwoLinkIKNode::AlignOwner(BlendSetupInstance* instance, int32_t depth) {
  return depth >= 0 ? instance->GetParentActorInstance(static_cast<uint32_t>(depth)) : nullptr;
}

void BlendTreeTwoLinkIKNode::UpdateUniqueData(BlendSetupInstance* instance) {
  TwoLinkIKUniqueData* d = instance->FindOrCreateUniqueData<TwoLinkIKUniqueData>(this);
  if (!d) {
    return;
  }
  d->needsLookup = true;
  LookUp(instance, *d);
}

void BlendTreeTwoLinkIKNode::InitForInstance(BlendSetupInstance* instance) {
  m_solvedFor = nullptr;
  OutputBindPose(instance, m_outputPose);
}

void BlendTreeTwoLinkIKNode::LookUp(BlendSetupInstance* instance, TwoLinkIKUniqueData& d) const {
  if (!d.needsLookup) {
    return;
  }
  d.needsLookup = false;
  d.valid = false;
  d.startNode = d.middleNode = d.endNode = d.endEffectorNode = d.alignNode = d.bendDirNode = -1;
  d.effectorList.Clear(false);
  d.effectorChain.Clear(false);
  d.middleChain.Clear(false);
  d.alignChain.Clear(false);
  d.bendDirChain.Clear(false);
  d.alignDepth = -1;
  d.alignOwner = nullptr;
  d.alignActor = nullptr;
  ActorInstance* actorInstance = instance->GetActorInstance();
  if (!actorInstance) {
    return;
  }
  const Actor* actor = actorInstance->GetActor();
  const int32_t end = actor->FindNodeIndexByName(TextAttribute(this, ATTRIB_ENDNODE));
  const int32_t middle = end >= 0 ? actor->GetNode(static_cast<uint32_t>(end))->GetParentIndex() : -1;
  const int32_t start = middle >= 0 ? actor->GetNode(static_cast<uint32_t>(middle))->GetParentIndex() : -1;
  if (start < 0) {
    return;
  }
  d.endNode = end;
  d.middleNode = middle;
  d.startNode = start;
  d.endEffectorNode = actor->FindNodeIndexByName(TextAttribute(this, ATTRIB_ENDEFFECTOR));
  actor->CollectParentChain(static_cast<uint32_t>(d.endEffectorNode >= 0 ? d.endEffectorNode : end), d.effectorChain);
  actor->CollectParentChain(static_cast<uint32_t>(middle), d.middleChain);
  d.bendDirNode = actor->FindNodeIndexByName(TextAttribute(this, ATTRIB_BENDDIRNODE));
  if (d.bendDirNode >= 0) {
    actor->CollectParentChain(static_cast<uint32_t>(d.bendDirNode), d.bendDirChain);
  }
  d.alignDepth = AlignDepth();
  ActorInstance* owner = AlignOwner(instance, d.alignDepth);
  d.alignOwner = owner;
  d.alignActor = owner ? owner->GetActor() : nullptr;
  if (owner) {
    const auto* g = static_cast<const AttributeGoalNode*>(AttributeAt(this, ATTRIB_ALIGNNODE));
    d.alignNode = owner->GetActor()->FindNodeIndexByName(g->GetNodeName().AsChar());
    if (owner == actorInstance && d.alignNode >= 0) {
      actor->CollectParentChain(static_cast<uint32_t>(d.alignNode), d.alignChain);
    }
  }
  d.valid = d.endEffectorNode < 0 ||
            BuildEffectorList(actor, static_cast<uint32_t>(d.endEffectorNode), static_cast<uint32_t>(end), d.effectorList);
}

void BlendTreeTwoLinkIKNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  // Cleared before any source outputs: in a loop of pose connections the node feeding this one is
  // fed by it, and must not take the matrices of this node's solve of the pass before.
  m_solvedFor = nullptr;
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
  // The blend below a full weight reads the input again after the solve, so that input is copied.
  // A taken input is this node's pose: the feeder's holds this node's old one until its next output,
  // and a feeding solve's matrices go with the pose to this node, the one that may read them.
  const BlendTreeTwoLinkIKNode* takenSolve = nullptr;
  if (input) {
    if (w < 0.999f) {
      m_outputPose = *input;
    } else if (TakeOrCopy(source, *input, m_outputPose)) {
      input = &m_outputPose;
      if (source->GetType() == TYPE_ID) {
        auto* ik = static_cast<BlendTreeTwoLinkIKNode*>(source);
        takenSolve = ik->m_solvedFor == instance->GetActorInstance() ? ik : nullptr;
        ik->m_solvedFor = nullptr;
      }
    }
  } else {
    OutputBindPose(instance, m_outputPose);
  }
  if (w < 1e-6f || GetIsDisabled() || !input) {
    return;
  }
  TwoLinkIKUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  // An align node above the own instance follows the attachments, which may change after the lookup.
  if (d->alignDepth > 0) {
    const ActorInstance* owner = AlignOwner(instance, d->alignDepth);
    d->needsLookup = d->needsLookup || owner != d->alignOwner || (owner && owner->GetActor() != d->alignActor);
  }
  LookUp(instance, *d);
  const ActorInstance* actor = instance->GetActorInstance();
  if (!d->valid || !actor || m_outputPose.GetNumTransforms() != actor->GetActor()->GetNumNodes()) {
    return;
  }
  Solve(instance, *d, input, takenSolve, w);
}

const BlendTreeTwoLinkIKNode* BlendTreeTwoLinkIKNode::TakeSharedTop(BlendSetupInstance* instance, const ActorInstance* actor,
                                                                    const Pose* input, const BlendTreeTwoLinkIKNode* takenSolve,
                                                                    const TwoLinkIKUniqueData& d, uint32_t& shared) {
  shared = 0;
  BlendSetupNode* source = SourceAt(this, INPUTPORT_POSE);
  if (!source || source == this || source->GetType() != TYPE_ID) {
    return nullptr;
  }
  const auto* ik = static_cast<const BlendTreeTwoLinkIKNode*>(source);
  const uint32_t numNodes = actor->GetActor()->GetNumNodes();
  const bool solved = ik == takenSolve || (ik->m_solvedFor == actor && input == &ik->m_outputPose);
  if (!solved || ik->m_globals.GetLength() != numNodes) {
    return nullptr;
  }
  const TwoLinkIKUniqueData* fed = ik->Data(instance);
  if (!fed || fed->needsLookup || !fed->valid) {
    return nullptr;
  }
  // With the extraction node's motion folded onto the trajectory node, the extraction node's matrix
  // also reads the trajectory node's transform, which the source's solve may have turned below it.
  // A turned extraction node is no joint above the source's start, and the folded trajectory node
  // reads only its bind transform.
  const int32_t traj = actor->GetActor()->GetTrajectoryNodeIndex();
  if (traj >= 0 && actor->GetActor()->GetMotionExtractionNodeIndex() >= 0) {
    for (int32_t turned : {fed->startNode, fed->middleNode, fed->endNode}) {
      if (turned == traj) {
        return nullptr;
      }
    }
  }
  // Both middle chains run middle, start, then the joints above the start up to the root: the
  // joints above both starts are the top entries they have in common.
  const Array<uint32_t>& ours = d.middleChain;
  const Array<uint32_t>& theirs = fed->middleChain;
  const uint32_t n = ours.GetLength();
  const uint32_t m = theirs.GetLength();
  m_globals.Resize(numNodes);
  while (shared + 2 < n && shared + 2 < m && ours[n - 1 - shared] == theirs[m - 1 - shared]) {
    const uint32_t node = ours[n - 1 - shared];
    m_globals[node] = ik->m_globals[node];
    ++shared;
  }
  return ik;
}

void BlendTreeTwoLinkIKNode::Solve(BlendSetupInstance* instance, TwoLinkIKUniqueData& d, const Pose* input,
                                   const BlendTreeTwoLinkIKNode* takenSolve, float w) {
  ActorInstance* actorInstance = instance->GetActorInstance();
  const Actor* actor = actorInstance->GetActor();
  const uint32_t start = static_cast<uint32_t>(d.startNode);
  const uint32_t middle = static_cast<uint32_t>(d.middleNode);
  const uint32_t end = static_cast<uint32_t>(d.endNode);
  Array<Matrix>& locals = m_locals;
  Array<Matrix>& globals = m_globals;
  const bool rotationEnabled = Switch(this, ATTRIB_ROTATIONENABLED);
  const uint32_t effector = d.endEffectorNode >= 0 ? static_cast<uint32_t>(d.endEffectorNode) : end;
  // Without a goal orientation or nodes between the end and the effector, the end's world matrix is
  // read for its translation alone: the chain is worked out down to the middle, and the end's world
  // translation as the translation row of the product, from the end's local translation row.
  const bool endTranslationOnly = !rotationEnabled && d.effectorList.IsEmpty();
  const Array<uint32_t>& chain = endTranslationOnly ? d.middleChain : d.effectorChain;
  // A solved node of this type feeding this one already worked out the joints both chains share
  // above the starts (the same transforms on the same instance): they are taken from it.
  uint32_t sharedTop = 0;
  const BlendTreeTwoLinkIKNode* feeder = TakeSharedTop(instance, actorInstance, input, takenSolve, d, sharedTop);
  actorInstance->UpdateGlobalMatricesForNodes(m_outputPose, locals, globals, chain, true, sharedTop);
  float endRow[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  if (endTranslationOnly) {
    const Vector3 p = actorInstance->GetChainPosition(m_outputPose, end, true);
    endRow[0] = p.x;
    endRow[1] = p.y;
    endRow[2] = p.z;
  }
  // The effector's world translation under the middle's world matrix as it stands.
  auto effectorTranslation = [&]() {
    if (!endTranslationOnly) {
      return globals[effector].GetTranslation();
    }
    float t[4];
    KIV::RowProduct4x4Rows(endRow, &globals[middle].m[0][0], t, 1);
    return Vector3(t[0], t[1], t[2]);
  };

  // The goal, moved by the align node's world position when there is one.
  Vector3 goal(0.0f, 0.0f, 0.0f);
  if (BlendSetupNode* g = SourceAt(this, INPUTPORT_GOALPOS)) {
    g->Output(instance);
    goal = Vector(this, INPUTPORT_GOALPOS);
  }
  // Output made the lookup current for this frame's attachments, so its owner is the one to read.
  ActorInstance* alignOwner = d.alignNode >= 0 ? d.alignOwner : nullptr;
  const bool hasAlign = alignOwner && static_cast<uint32_t>(d.alignNode) < alignOwner->GetActor()->GetNumNodes();
  // The align node's world matrix, read where it is kept, so no copy (and no identity for a solve
  // without an align node) is stored: its owner's global matrix, which this solve leaves alone, or
  // this instance's, made in the globals from the output pose. The bend-direction chain makes a node
  // it shares with the same bits; the solve changes them only after the first goal orientation, and
  // the align chain is made again from the new pose before the second.
  const Matrix* alignWorld = nullptr;
  auto computeAlign = [&]() {
    if (alignOwner == actorInstance) {
      actorInstance->UpdateGlobalMatricesForNodes(m_outputPose, locals, globals, d.alignChain, true);
      alignWorld = &globals[static_cast<uint32_t>(d.alignNode)];
    } else {
      alignWorld = &alignOwner->GetGlobalMatrix(static_cast<uint32_t>(d.alignNode));
    }
  };
  // The align and bend-direction chains run from a root like the effector chain, so a node they share
  // with it is computed again from the same pose and the same ancestors: the effector chain's matrices
  // are left as they were and need no second pass.
  if (hasAlign) {
    computeAlign();
    goal += alignWorld->GetTranslation();
  }

  const Vector3 a = globals[start].GetTranslation();
  const Vector3 b = globals[middle].GetTranslation();

  // The upper bone's direction, which the start joint turns from below.
  const Vector3 upper = Normalized(b - a);
  // The bend direction. Bending along the upper bone takes its direction as made above: the same
  // normalisation of the same difference.
  Vector3 bend;
  bool bendAlongUpper = false;
  if (Switch(this, ATTRIB_EXTRACTBENDDIR)) {
    if (d.bendDirNode >= 0) {
      actorInstance->UpdateGlobalMatricesForNodes(m_outputPose, locals, globals, d.bendDirChain, true);
      bend = globals[static_cast<uint32_t>(d.bendDirNode)].GetTranslation() - a;
    } else {
      bendAlongUpper = true;
    }
  } else {
    if (BlendSetupNode* bendSource = SourceAt(this, INPUTPORT_BENDDIR)) {
      bendSource->Output(instance);
      bend = Vector(this, INPUTPORT_BENDDIR);
    } else {
      bend = Vector3(0.0f, 0.0f, -1.0f);
    }
    if (Switch(this, ATTRIB_RELATIVEBENDDIR)) {
      const Matrix& world = actorInstance->PlacedWorldMatrix();
      bend = world.TransformVector(bend);
    }
  }
  bend = bendAlongUpper ? upper : Normalized(bend);

  Quaternion goalRotation;
  const bool hasGoalRotation = rotationEnabled && SourceAt(this, INPUTPORT_GOALROT) != nullptr;
  if (hasGoalRotation) {
    SourceAt(this, INPUTPORT_GOALROT)->Output(instance);
    const Attribute* r = GetInputValue(INPUTPORT_GOALROT);
    if (r && r->GetType() == AttributeRotation::TYPE_ID_VALUE) {
      goalRotation = static_cast<const AttributeRotation*>(r)->GetRotation().Normalized();
    }
  }
  // The end node's goal orientation: the align node's, turned by the goal rotation when given;
  // without an align node the end keeps the orientation it has.
  auto applyGoalOrientation = [&](Matrix& e) {
    if (!hasAlign) {
      return;
    }
    const Vector3 keep = e.GetTranslation();
    Matrix rotation = *alignWorld;
    rotation.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
    e = hasGoalRotation ? Matrix::FromQuatTrans(goalRotation, Vector3(0.0f, 0.0f, 0.0f)) * rotation : rotation;
    e.SetTranslation(keep);
  };
  if (rotationEnabled) {
    applyGoalOrientation(globals[end]);
    WriteLocal(m_outputPose, end, globals[end], globals[middle], locals);
  }
  UpdateEffectorList(actor, d.effectorList, locals, globals);
  Vector3 solved = effectorTranslation();
  if (rotationEnabled) {
    const Vector3 q = globals[end].GetTranslation();
    goal -= solved - q;
    solved = q;
  }
  const Vector3 newMiddle = SolveTwoLinkIK(a, b, solved, goal, bend);

  // Turn the start joint, then the middle one.
  TurnJoint(globals[start], upper, Normalized(newMiddle - a));
  locals[middle].Multiply(globals[middle], globals[start]);
  if (!endTranslationOnly) {
    globals[end] = locals[end] * globals[middle];
  }
  UpdateEffectorList(actor, d.effectorList, locals, globals);
  const Vector3 b2 = globals[middle].GetTranslation();
  const Vector3 from = rotationEnabled ? globals[end].GetTranslation() : effectorTranslation();
  TurnJoint(globals[middle], Normalized(from - b2), Normalized(goal - b2));
  // Only the goal orientation below reads the end's world matrix again.
  if (rotationEnabled) {
    globals[end] = locals[end] * globals[middle];
  }

  // Back into local transforms. A start joint without parent keeps its incoming transform.
  const int32_t startParent = actor->GetNode(start)->GetParentIndex();
  if (startParent >= 0) {
    // The source's inverse of the same parent is of the same matrix when the parent was shared.
    const bool sameParent = feeder && feeder->m_startParent == startParent;
    assert(!sameParent || sharedTop + 2 == d.middleChain.GetLength());  // a shared parent shares all above it
    m_startParentInverse = sameParent ? feeder->m_startParentInverse : globals[static_cast<uint32_t>(startParent)].Inversed();
    WritePoseLocal(m_outputPose, start, globals[start], m_startParentInverse);
  }
  m_startParent = startParent;
  // These last local matrices go to the pose alone: the local matrices are this node's own, and every
  // one a solve reads it made earlier in the same solve, from the pose or from a write above.
  WritePoseLocal(m_outputPose, middle, globals[middle], globals[start].Inversed());
  if (rotationEnabled) {
    if (hasAlign && alignOwner == actorInstance) {
      computeAlign();
    }
    applyGoalOrientation(globals[end]);
    WritePoseLocal(m_outputPose, end, globals[end], globals[middle].Inversed());
  }
  if (w < 0.999f) {
    for (uint32_t node : {start, middle, end}) {
      Transform blended = input->GetTransform(node);
      blended.Blend(m_outputPose.GetTransform(node), w);
      m_outputPose.GetTransform(node) = blended;
    }
  }
  m_solvedFor = actorInstance;
}

}  // namespace AnimKit
