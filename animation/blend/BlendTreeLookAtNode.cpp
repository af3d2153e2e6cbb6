/*
 * Turns one node of the incoming pose toward a goal position and smooths the motion over time.
 * Update stores the time step in the instance's record, and Output uses it, so Update has to run
 * first for the smoothing to advance. Output copies the input pose, aims the node in global space,
 * optionally limits the aim, adds the post rotation, moves the stored rotation toward that target
 * and converts the outcome back to the parent's space. The record keeps the smoothed global
 * rotation and the looked-up node between frames, while the pose and matrix buffers belong to the
 * node.
 */
#include "animation/blend/BlendTreeLookAtNode.h"

#include <cmath>

#include "animation/actor/Actor.h"
#include "animation/actor/ActorInstance.h"
#include "animation/actor/Node.h"
#include "animation/attributes/AttributeSettings.h"
#include "animation/attributes/Attributes.h"
#include "animation/blend/BlendNodeValues.h"
#include "animation/blend/BlendSetupInstance.h"
#include "animation/mcore/Core.h"

namespace AnimKit {
using namespace MCore;
using namespace NodeValues;

namespace {

constexpr float kLookAtDegToRad = 0.017453292519943295f;

// Constrain uses Transposed() as the inverse, which holds only for matrices without scale, so
// rotations taken from global matrices pass through here first. A row such as (0, 2, 0) becomes
// (0, 1, 0); a zero row stays zero instead of dividing by its length.
Matrix RotationOnly(const Matrix& m) {
  // Rows normalised (scale removed), translation dropped.
  Matrix r = m;
  for (int i = 0; i < 3; ++i) {
    const Vector3 row = r.GetRow(i);
    const float len = row.Length();
    r.SetRow(i, len > 0.0f ? row * (1.0f / len) : row);
  }
  r.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
  return r;
}

Matrix FromQuaternion(const Quaternion& q) { return Matrix::FromQuatTrans(q, Vector3(0.0f, 0.0f, 0.0f)); }

// The coordinate system's right, up and forward axes (the game's: +X, +Y, -Z).
void Axes(Vector3& right, Vector3& up, Vector3& forward) {
  const CoordinateSystemConverter* cs = GetCoordinateSystem();
  // The rows are normalised, so a scale in the converter matrix does not reach the axes. Without a
  // converter, or with an identity one, the fixed axes below apply.
  if (cs && !cs->IsIdentity()) {
    right = cs->GetMatrix().GetRow(0).Normalized();
    up = cs->GetMatrix().GetRow(1).Normalized();
    forward = cs->GetMatrix().GetRow(2).Normalized();
  } else {
    right = Vector3(1.0f, 0.0f, 0.0f);
    up = Vector3(0.0f, 1.0f, 0.0f);
    forward = Vector3(0.0f, 0.0f, -1.0f);
  }
}

// The point of the ellipse (x/a)^2 + (y/b)^2 = 1 nearest to (px, py), both in the first quadrant.
void NearestOnEllipse(float a, float b, float px, float py, float& ox, float& oy) {
  // Bisection on t of x = a^2 px / (t + a^2), y = b^2 py / (t + b^2).
  auto f = [&](float t) {
    const float x = a * px / (t + a * a);
    const float y = b * py / (t + b * b);
    return x * x + y * y - 1.0f;
  };
  // f falls as t grows. For a point outside the ellipse f(0) is positive, and at the upper bound
  // it is negative, because each term is smaller than its value with t alone in the denominator.
  // The root therefore lies between the two. ClampSwing meets the conditions: positive half-axes
  // and an outside point.
  float lo = 0.0f;
  float hi = std::sqrt(a * a * px * px + b * b * py * py) + 1.0f;
  // Each pass halves the interval, so 64 passes take it down to float precision.
  for (int i = 0; i < 64; ++i) {
    const float mid = 0.5f * (lo + hi);
    (f(mid) > 0.0f ? lo : hi) = mid;
  }
  // Example: a = b = 1 and the point (2, 0) give t = 1, so ox = 2 / (1 + 1) = 1 and oy = 0.
  const float t = 0.5f * (lo + hi);
  ox = a * a * px / (t + a * a);
  oy = b * b * py / (t + b * b);
}

}  // namespace

// --- Record ------------------------------------------------------------------------------------

void LookAtUniqueData::WriteFields(UniqueDataWriter& out) const {
  // ReadFields reads in this same order: base fields, rotation, time step, flag. The rotation
  // travels inside a Transform with a zero position. The node index is not written.
  NodeUniqueData::WriteFields(out);
  out.WriteTransform(Transform(Vector3(0.0f, 0.0f, 0.0f), rotation));
  out.WriteFloat(timeStep);
  out.WriteByte(firstFrame ? 1 : 0);
}

void LookAtUniqueData::ReadFields(UniqueDataReader& in) {
  NodeUniqueData::ReadFields(in);
  const Transform t = in.ReadTransform();
  const float step = in.ReadFloat();
  const bool first = in.ReadByte() != 0;
  // All values are read into locals before this test, so without a buffer the rotation, time step
  // and flag keep their former values.
  if (!in.HasBuffer()) {
    return;
  }
  const Quaternion& q = t.rotation;
  // A rotation with a non-finite component or zero length cannot be normalised. It is replaced by
  // the default one, and firstFrame is then forced on so that the next active evaluation snaps to
  // the target instead of turning from a meaningless start.
  const bool finite = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) && q.SquareLength() > 0.0f;
  rotation = finite ? q.Normalized() : Quaternion();
  timeStep = std::isfinite(step) && step > 0.0f ? step : 0.0f;
  firstFrame = first || !finite;
  // Makes the next LookUp resolve the node by name for the actor at hand.
  needsLookup = true;
}

// --- Node --------------------------------------------------------------------------------------

BlendTreeLookAtNode::BlendTreeLookAtNode(BlendSetup* blendSetup, const char* name) : BlendSetupNode(blendSetup, name) {
  SetNumInputPorts(3);
  SetInputPort("Pose", INPUTPORT_POSE, AttributePose::TYPE_ID_VALUE, INPUTPORT_POSE);
  SetInputPort("Goal Pos", INPUTPORT_GOALPOS, AttributeVector3::TYPE_ID_VALUE, INPUTPORT_GOALPOS);
  SetInputPortAsNumber("Weight", INPUTPORT_WEIGHT, INPUTPORT_WEIGHT);
  SetNumOutputPorts(1);
  // The port refers to m_outputPose itself, so Output has to leave a complete pose there on each
  // path.
  SetOutputPortAsPose("Output Pose", OUTPUTPORT_POSE, &m_outputPose, OUTPUTPORT_POSE);
}

void BlendTreeLookAtNode::RegisterAttributes() {
  RegisterAttribute("Node", "node", "The node to apply the lookat to. For example the head.", 17)->SetDefaultValue(CreateAttributeString(""));
  RegisterAttribute("Constraint Rotation", "constraintRotation", "A rotation that rotates the constraint space.", 18)
      ->SetDefaultValue(CreateAttributeRotation(Vector3(0.0f, 180.0f, 0.0f)));
  // With these defaults the twist range is zero: switching constraints on removes all twist about
  // the forward axis.
  RegisterAttribute("Angular Limits", "limitAngles", "The swing (x and y) and twist (z) limits, in degrees.", 18)
      ->SetDefaultValue(CreateAttributeRotation(Vector3(80.0f, 60.0f, 0.0f)));
  RegisterAttribute("Post Rotation", "postRotation", "The relative rotation applied after solving.", 18)
      ->SetDefaultValue(CreateAttributeRotation(Vector3(0.0f, 0.0f, 0.0f)));
  AttributeSettings* speed = RegisterAttribute("Follow Speed", "speed", "The speed factor at which to follow the goal. A value near zero means slow, a value of 1 means very fast.", 0);
  speed->SetDefaultValue(CreateAttributeFloat(0.75f));
  speed->SetMinValue(CreateAttributeFloat(0.05f));
  speed->SetMaxValue(CreateAttributeFloat(1.0f));
  RegisterAttribute("Enable Constraints", "enableConstraints", "Enable rotational constraints?", 5)->SetDefaultValue(CreateAttributeBool(false));
  RegisterAttribute("Visualize Constaints", "vizConstraints", "Show the constraints in the editor?", 5)->SetDefaultValue(CreateAttributeBool(true));
}

BlendSetupObject* BlendTreeLookAtNode::CreateNew(BlendSetup* blendSetup) {
  auto* node = new BlendTreeLookAtNode(blendSetup, nullptr);
  node->CreateAttributeValues();
  return node;
}

LookAtUniqueData* BlendTreeLookAtNode::Data(BlendSetupInstance* instance) const {
  return static_cast<LookAtUniqueData*>(instance->GetUniqueData(this));
}

void BlendTreeLookAtNode::UpdateUniqueData(BlendSetupInstance* instance) {
  LookAtUniqueData* d = instance->FindOrCreateUniqueData<LookAtUniqueData>(this);
  if (!d) {
    return;
  }
  // Forces a new search, so that a changed node name is picked up.
  d->needsLookup = true;
  LookUp(instance, *d);
}

void BlendTreeLookAtNode::InitForInstance(BlendSetupInstance* instance) {
  if (const ActorInstance* actor = instance->GetActorInstance()) {
    m_outputPose.InitForActorInstance(actor);
  }
}

void BlendTreeLookAtNode::LookUp(BlendSetupInstance* instance, LookAtUniqueData& d) const {
  if (!d.needsLookup) {
    return;
  }
  // Cleared before the search, so a name that matches nothing is not searched for again at each
  // Output. The record then stays at found = false, and Output passes the pose through.
  d.needsLookup = false;
  d.found = false;
  d.nodeIndex = -1;
  d.parentChain.Clear(false);
  const ActorInstance* actor = instance->GetActorInstance();
  const int32_t node = actor ? actor->GetActor()->FindNodeIndexByName(TextAttribute(this, ATTRIB_NODE)) : -1;
  if (node >= 0) {
    d.nodeIndex = node;
    actor->GetActor()->CollectParentChain(static_cast<uint32_t>(node), d.parentChain);
    d.found = true;
  }
}

void BlendTreeLookAtNode::Update(BlendSetupInstance* instance, float timeDelta) {
  if (TestAndSetFlag(instance, FLAG_UPDATE)) {
    return;
  }
  if (BlendSetupNode* weight = SourceAt(this, INPUTPORT_WEIGHT)) {
    weight->Update(instance, timeDelta);
  }
  if (BlendSetupNode* goal = SourceAt(this, INPUTPORT_GOALPOS)) {
    goal->Update(instance, timeDelta);
  }
  LookAtUniqueData* d = Data(instance);
  if (BlendSetupNode* pose = SourceAt(this, INPUTPORT_POSE)) {
    // The pose source is updated before its timing is copied; the other order would copy the
    // timing of the previous update.
    pose->Update(instance, timeDelta);
    if (d) {
      d->CopyTimingFrom(instance, pose);
    }
  } else if (d) {
    d->ResetTiming();
  }
  if (d) {
    // A negative or non-finite step becomes 0, which keeps the smoothing factor in Output from
    // going negative or NaN.
    d->timeStep = std::isfinite(timeDelta) && timeDelta > 0.0f ? timeDelta : 0.0f;
  }
}

// Limits a swing, given as two angles in radians, to an ellipse with half-axes ha and hb, so a
// diagonal swing cannot reach both limits at once.
void BlendTreeLookAtNode::ClampSwing(float& a, float& b, float ha, float hb) {
  ha = std::fabs(ha);
  hb = std::fabs(hb);
  // With a half-axis of 0.05 radians (about 2.9 degrees) or less the ellipse is nearly a line, and
  // at 0 the divisions below would fail. Each angle is clamped on its own instead.
  if (ha <= 0.05f || hb <= 0.05f) {
    a = a < -ha ? -ha : (a > ha ? ha : a);
    b = b < -hb ? -hb : (b > hb ? hb : b);
    return;
  }
  if ((a / ha) * (a / ha) + (b / hb) * (b / hb) <= 1.0f) {
    return;
  }
  float x = 0.0f;
  float y = 0.0f;
  // Solved in the first quadrant, with the signs put back afterwards. With ha = hb = 1, the swing
  // (-2, 0) gives x = 1 and ends as (-1, 0).
  NearestOnEllipse(ha, hb, std::fabs(a), std::fabs(b), x, y);
  a = std::copysign(x, a);
  b = std::copysign(y, b);
}

bool BlendTreeLookAtNode::AimRotation(const Vector3& p, const Vector3& goal, Matrix& out) {
  Vector3 right, up, forward;
  Axes(right, up, forward);
  const Vector3 toGoal = goal - p;
  // A goal practically at the node's own position gives no direction. out is left untouched, and
  // the caller keeps the node's current rotation.
  if (toGoal.SquareLength() <= 1e-12f) {
    return false;
  }
  const Vector3 f = toGoal.Normalized();
  // Removes the part of up that lies along the view direction, so u is perpendicular to f.
  Vector3 u = up - f * up.Dot(f);
  if (u.SquareLength() <= 1e-8f) {
    // Looking straight up or down: keep the right axis as the reference instead.
    const Vector3 r0 = right - f * right.Dot(f);
    u = f.Cross(r0.Normalized());
  }
  u = u.Normalized();
  // The sign of the cross product depends on the handedness of the axes, so it is measured. For
  // +X, +Y, -Z, forward x up is +X, which gives +1.
  const float handed = right.Dot(forward.Cross(up)) >= 0.0f ? 1.0f : -1.0f;
  const Vector3 r = f.Cross(u) * handed;
  // Local axis frame C (right, up, forward) onto the world frame W (r, u, f): C^T x W.
  Matrix c;
  c.SetRow(0, right);
  c.SetRow(1, up);
  c.SetRow(2, forward);
  Matrix w;
  w.SetRow(0, r);
  w.SetRow(1, u);
  w.SetRow(2, f);
  // Vectors multiply from the left: C^T gives the coordinates along the local axes, and W rebuilds
  // them on the world axes. Local forward thus lands on f.
  out = c.Transposed() * w;
  out.SetTranslation(Vector3(0.0f, 0.0f, 0.0f));
  return true;
}

// Expresses the aim relative to the parent and the constraint frame, limits swing and twist there,
// and transforms back. An aim within the limits comes back unchanged apart from rounding. The
// matrices passed in must be pure rotations.
Matrix BlendTreeLookAtNode::Constrain(const Matrix& aim, const Matrix& parentRotation, const Matrix& bindRotation) const {
  Vector3 right, up, forward;
  Axes(right, up, forward);
  const Matrix relative = aim * parentRotation.Transposed();
  // Limits in radians: the swing's half-axes from y (about up) and x (about right), the twist
  // range from z (its ends ordered, whichever sign the coordinate system gives them).
  Vector3 limits = RotationAngles(this, ATTRIB_LIMITANGLES);
  const float swingUp = std::fabs(limits.y) * kLookAtDegToRad;
  const float swingRight = std::fabs(limits.x) * kLookAtDegToRad;
  const float twistLimit = std::fabs(limits.z) * kLookAtDegToRad;
  const Matrix frame = FromQuaternion(RotationQuaternion(this, ATTRIB_CONSTRAINTROTATION)) * bindRotation;
  const Matrix local = relative * frame.Transposed();

  // Swing and twist about the forward axis: q = swing x twist (twist applied first).
  Quaternion q = RotationOnly(local).GetRotation().Normalized();
  const Vector3 v(q.x, q.y, q.z);
  // Projecting the vector part of q onto forward leaves the rotation about that axis, which is the
  // twist.
  const float along = v.Dot(forward);
  Quaternion twist(forward.x * along, forward.y * along, forward.z * along, q.w);
  // This happens for a half turn about an axis perpendicular to forward. The twist is then
  // undefined, so none is assumed.
  if (twist.SquareLength() <= 1e-12f) {
    twist = Quaternion();
  }
  twist.Normalize();
  // Matrices apply left to right: local = twist-matrix then swing-matrix, that is q = swing * twist.
  const Quaternion swing = q * twist.Conjugate();
  Vector3 axis;
  float angle = 0.0f;
  swing.ToAxisAngle(axis, angle);
  // Takes the shorter way round: 270 degrees (4.712) becomes -90 (-1.571). Otherwise a small
  // negative swing would count as a huge positive one and be clamped on the wrong side.
  if (angle > 3.14159265f) {
    angle -= 6.2831853f;
  }
  const Vector3 rv = axis * angle;
  float a = rv.Dot(up);
  float b = rv.Dot(right);
  // With limits of 80 (x) and 60 (y) degrees, a pure 90 degree swing about up is cut to 60, and
  // one about right to 80.
  ClampSwing(a, b, swingUp, swingRight);
  Vector3 twistAxis;
  float twistAngle = 0.0f;
  twist.ToAxisAngle(twistAxis, twistAngle);
  if (twistAngle > 3.14159265f) {
    twistAngle -= 6.2831853f;
  }
  // The axis may come back as the opposite of forward. Flipping the sign makes the angle a
  // rotation about forward itself, so that the range check compares like with like.
  twistAngle *= twistAxis.Dot(forward) >= 0.0f ? 1.0f : -1.0f;
  twistAngle = twistAngle < -twistLimit ? -twistLimit : (twistAngle > twistLimit ? twistLimit : twistAngle);
  const Vector3 swingVector = up * a + right * b;
  const float swingAngle = swingVector.Length();
  // FromAxisAngle gets a unit axis; the zero case avoids dividing by a zero angle.
  const Quaternion newSwing = swingAngle > 0.0f ? Quaternion::FromAxisAngle(swingVector * (1.0f / swingAngle), swingAngle) : Quaternion();
  const Quaternion newTwist = Quaternion::FromAxisAngle(forward, twistAngle);
  const Matrix limited = FromQuaternion((newSwing * newTwist).Normalized());
  // Undoes the two changes of space in reverse order, from the constraint frame to the parent's
  // space and then to global space.
  return limited * frame * parentRotation;
}

void BlendTreeLookAtNode::Output(BlendSetupInstance* instance) {
  if (TestAndSetFlag(instance, FLAG_OUTPUT)) {
    return;
  }
  BlendSetupNode* source = SourceAt(this, INPUTPORT_POSE);
  if (!source) {
    OutputBindPose(instance, m_outputPose);
    return;
  }
  // Without a weight connection the node works at full strength.
  float w = 1.0f;
  if (BlendSetupNode* weight = SourceAt(this, INPUTPORT_WEIGHT)) {
    weight->Output(instance);
    w = Clamp01(Number(this, INPUTPORT_WEIGHT));
  }
  // The source must be output before its pose is fetched and copied.
  source->Output(instance);
  const Pose* input = PoseOf(this, INPUTPORT_POSE);
  if (input) {
    m_outputPose = *input;
  } else {
    OutputBindPose(instance, m_outputPose);
  }
  LookAtUniqueData* d = Data(instance);
  if (!d) {
    return;
  }
  LookUp(instance, *d);
  // The input pose, or the bind pose if there is none, is already in m_outputPose, so returning
  // here passes it on without a look-at.
  if (w < 1e-6f || GetIsDisabled() || !input) {
    d->firstFrame = true;  // bypassed: the next active evaluation snaps to its target
    return;
  }
  ActorInstance* actorInstance = instance->GetActorInstance();
  // The node index is used on both the pose and the matrix arrays, so it is applied only when the
  // pose has as many transforms as the actor has nodes.
  if (!d->found || !actorInstance || m_outputPose.GetNumTransforms() != actorInstance->GetActor()->GetNumNodes()) {
    return;
  }
  // Without a goal connection the node looks at the origin.
  Vector3 goal(0.0f, 0.0f, 0.0f);
  if (BlendSetupNode* g = SourceAt(this, INPUTPORT_GOALPOS)) {
    g->Output(instance);
    goal = Vector(this, INPUTPORT_GOALPOS);
  }
  const uint32_t node = static_cast<uint32_t>(d->nodeIndex);
  // Only the matrices along the node's parent chain are requested, so the code below reads just
  // those of the node and its parent.
  actorInstance->UpdateGlobalMatricesForNodes(m_outputPose, m_locals, m_globals, d->parentChain, true);
  const Vector3 p = m_globals[node].GetTranslation();
  const int32_t parent = actorInstance->GetActor()->GetNode(node)->GetParentIndex();

  Matrix aim;
  if (!AimRotation(p, goal, aim)) {
    aim = RotationOnly(m_globals[node]);
  }
  // Limits apply to the target before smoothing. The post rotation is added afterwards, so it can
  // turn the node beyond them.
  if (BoolAttribute(this, ATTRIB_ENABLECONSTRAINTS)) {
    const Matrix parentRotation = parent >= 0 ? RotationOnly(m_globals[static_cast<uint32_t>(parent)]) : Matrix();
    Matrix bindRotation;
    const Matrix* invBind = actorInstance->GetTransformData().GetInvBindPoseMatrices();
    if (parent >= 0 && invBind) {
      bindRotation = RotationOnly(invBind[parent]);
    }
    aim = Constrain(aim, parentRotation, bindRotation);
  }
  aim = FromQuaternion(RotationQuaternion(this, ATTRIB_POSTROTATION)) * aim;

  const Quaternion target = RotationOnly(aim).GetRotation().Normalized();
  // The first active evaluation starts at the target, so there is no slow turn from an old or
  // default rotation.
  if (d->firstFrame) {
    d->rotation = target;
    d->firstFrame = false;
  }
  // Example: speed 0.75 and a step of 0.02 s give k = 0.15, so 15 percent of the remaining turn is
  // made. A step of 0.2 s gives 1.5, which goes straight to the target. A step of 0 leaves the
  // rotation where it is.
  const float k = FloatAttribute(this, ATTRIB_SPEED) * d->timeStep * 10.0f;
  d->rotation = (k < 1.0f ? Quaternion::Slerp(d->rotation, target, k) : target).Normalized();

  // The smoothed rotation is global, so a turning parent does not carry the node along; the local
  // transform is derived anew each time.
  Matrix world = FromQuaternion(d->rotation);
  world.SetTranslation(p);
  const Matrix local = parent >= 0 ? world * m_globals[static_cast<uint32_t>(parent)].Inversed() : world;
  // A reference into the output pose: the assignments below change the pose directly. Only
  // rotation and position are replaced.
  Transform& t = m_outputPose.GetTransform(node);
  t.rotation = RotationOnly(local).GetRotation().Normalized();
  t.position = local.GetTranslation();
  // Blends from the input pose, because t already holds the full result. The record keeps the
  // unweighted rotation, so a changing weight does not disturb the smoothing.
  if (w < 0.999f) {
    Transform blended = input->GetTransform(node);
    blended.Blend(t, w);
    t = blended;
  }
}

}  // namespace AnimKit
